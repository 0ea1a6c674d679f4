#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "settings/forwarding_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zk5 {

// "Forwarding": whether the frames of live runs are forwarded to a SIDS
// server, and the station's settings for it. With forwarding on, the settings
// can be saved only once they are fit to forward with; what is missing or
// malformed is said under them.
class ForwardingDialog : public QDialog {
  Q_OBJECT
 public:
  ForwardingDialog(const ForwardingChoice& current, QWidget* parent);

  // The choice the dialog holds now.
  ForwardingChoice Choice() const;

 private:
  void ShowProblem();

  QCheckBox* forward_;
  std::array<QLineEdit*, 5> fields_;  // in the order of SidsSettings' members
  QLabel* problem_;
  QPushButton* save_;
};

// Asks for the choice; nullopt when the dialog was cancelled.
std::optional<ForwardingChoice> AskForForwarding(const ForwardingChoice& current, QWidget* parent);

}  // namespace zk5
