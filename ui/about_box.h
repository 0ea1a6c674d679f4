#pragma once

#include <QDialog>

namespace zk5 {

// The "Info" box: title, version, a picture of the satellite and the
// disclaimer. Modeless; the main window keeps one and brings it forward.
class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent);
};

}  // namespace zk5
