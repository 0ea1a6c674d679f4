#pragma once

#include <QDialog>
#include <optional>

#include "settings/mqtt_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zk5 {

// "Publishing": whether live runs publish their records and frames to an
// MQTT broker, and its URL. With publishing on, the choice can be saved only
// with a URL the publisher can use; what is wrong with it is said under it.
class PublishingDialog : public QDialog {
  Q_OBJECT
 public:
  PublishingDialog(const MqttChoice& current, QWidget* parent);

  // The choice the dialog holds now.
  MqttChoice Choice() const;

 private:
  void ShowProblem();

  QCheckBox* publish_;
  QLineEdit* url_;
  QLabel* problem_;
  QPushButton* save_;
};

// Asks for the choice; nullopt when the dialog was cancelled.
std::optional<MqttChoice> AskForPublishing(const MqttChoice& current, QWidget* parent);

}  // namespace zk5
