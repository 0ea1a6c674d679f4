/*
 * Builds the "Connect to TNC" dialog from the last address and lets the user pick a KISS TCP link
 * or a serial TNC. The constructor fills each field from `last`, lays them out above a note on
 * where frames are recorded, and wires the TCP button and every text field to ShowKind. ShowKind
 * enables only the chosen kind's fields, and enables Connect once they name a link. Address reads
 * the fields back trimmed, and AskForTnc runs the dialog modally and returns that address only
 * when it is accepted.
 */
#include "ui/tnc_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zk5 {
namespace {

constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

TncDialog::TncDialog(const TncAddress& last, const QString& recording_folder, QWidget* parent)
    : QDialog(parent),
      tcp_(new QRadioButton("&KISS over TCP")),
      serial_(new QRadioButton("&Serial TNC")),
      host_(new QLineEdit(QString::fromStdString(last.host))),
      port_(new QSpinBox),
      device_(new QComboBox),
      baud_(new QComboBox) {
  setObjectName("TncDialog");
  setWindowTitle("Connect to TNC");
  // A saved port outside 1 to 65535 is clamped by the spin box.
  port_->setRange(1, 65535);
  port_->setValue(last.port);
  host_->setObjectName("TncHost");
  port_->setObjectName("TncPort");
  device_->setObjectName("TncDevice");
  baud_->setObjectName("TncBaud");

  device_->setEditable(true);
  // The device box lists the serial ports found now but stays editable, so a saved device that is
  // not plugged in still shows as its text.
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) device_->addItem(port.systemLocation());
  device_->setCurrentText(QString::fromStdString(last.device));
  baud_->setEditable(true);
  // Typed rates are held to whole numbers from 1 to 100,000,000; the list only offers the common
  // rates.
  baud_->setValidator(new QIntValidator(1, 100'000'000, baud_));
  for (const int rate : kBaudRates) baud_->addItem(QString::number(rate));
  baud_->setCurrentText(QString::number(last.baud));

  auto* form = new QFormLayout;
  form->addRow(tcp_);
  form->addRow("&Host:", host_);
  form->addRow("&Port:", port_);
  form->addRow(serial_);
  form->addRow("&Device:", device_);
  form->addRow("&Baud rate:", baud_);
  auto* recording = new QLabel("Every frame received is recorded in " + recording_folder);
  recording->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("Connect");
  buttons->button(QDialogButtonBox::Ok)->setObjectName("TncConnect");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(recording);
  layout->addWidget(buttons);

  (last.kind == TncAddress::Kind::kSerial ? serial_ : tcp_)->setChecked(true);
  // The kind is checked before toggled is connected, and connect_ is set before ShowKind first
  // runs, because ShowKind enables that button.
  connect_ = buttons->button(QDialogButtonBox::Ok);
  connect(tcp_, &QRadioButton::toggled, this, &TncDialog::ShowKind);
  connect(host_, &QLineEdit::textChanged, this, &TncDialog::ShowKind);
  connect(device_, &QComboBox::currentTextChanged, this, &TncDialog::ShowKind);
  connect(baud_, &QComboBox::currentTextChanged, this, &TncDialog::ShowKind);
  ShowKind();
}

// Only the fields of the chosen kind of link can be edited, and a link can
// be made only once they name one.
void TncDialog::ShowKind() {
  const bool tcp = tcp_->isChecked();
  host_->setEnabled(tcp);
  port_->setEnabled(tcp);
  device_->setEnabled(!tcp);
  baud_->setEnabled(!tcp);
  const TncAddress address = Address();
  // Example: serial with device "/dev/ttyS0" and an empty baud text gives baud 0 from Address, so
  // Connect stays disabled.
  connect_->setEnabled(tcp ? !address.host.empty() : !address.device.empty() && address.baud > 0);
}

TncAddress TncDialog::Address() const {
  TncAddress address;
  address.kind = tcp_->isChecked() ? TncAddress::Kind::kTcp : TncAddress::Kind::kSerial;
  address.host = host_->text().trimmed().toStdString();
  address.port = port_->value();
  address.device = device_->currentText().trimmed().toStdString();
  // toInt gives 0 for empty or non-numeric text, which ShowKind takes as no rate.
  address.baud = baud_->currentText().toInt();
  return address;
}

std::optional<TncAddress> AskForTnc(const TncAddress& last, const QString& recording_folder, QWidget* parent) {
  TncDialog dialog(last, recording_folder, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Address();
}

}  // namespace zk5
