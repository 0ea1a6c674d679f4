#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace zk5 {

// The status messages of the session, one a line with its UTC time, newest
// last. The text is read-only but can be selected and copied.
class MessageDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MessageDialog(QWidget* parent);

  // Shows `text` and scrolls to its end, where the newest message is.
  void ShowMessages(const QString& text);

 private:
  QPlainTextEdit* list_ = nullptr;
};

}  // namespace zk5
