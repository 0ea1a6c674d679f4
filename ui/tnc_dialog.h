#pragma once

#include <QDialog>
#include <optional>

#include "input/tnc_link.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zk5 {

// "Connect to TNC": a KISS TCP port (host and port) or a serial TNC (device
// and baud rate), filled in with the last choice.
class TncDialog : public QDialog {
  Q_OBJECT
 public:
  TncDialog(const TncAddress& last, const QString& recording_folder, QWidget* parent);

  // The address the dialog holds now.
  TncAddress Address() const;

 private:
  void ShowKind();

  QRadioButton* tcp_;
  QRadioButton* serial_;
  QLineEdit* host_;
  QSpinBox* port_;
  QComboBox* device_;
  QComboBox* baud_;
  QPushButton* connect_;
};

// Asks for the TNC; nullopt when the dialog was cancelled.
std::optional<TncAddress> AskForTnc(const TncAddress& last, const QString& recording_folder, QWidget* parent);

}  // namespace zk5
