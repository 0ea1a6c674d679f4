/*
 * Builds the Publishing dialog: a check box and a broker URL field, both filled from the current
 * choice. Each toggle or edit reruns ShowProblem, which parses the trimmed URL, shows what is
 * wrong under the fields and enables Save only while publishing is off or the URL parses.
 * AskForPublishing runs the dialog modally and returns the choice only on Save.
 */
#include "ui/publishing_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk5 {

PublishingDialog::PublishingDialog(const MqttChoice& current, QWidget* parent)
    : QDialog(parent),
      publish_(new QCheckBox("&Publish the records and frames of live runs")),
      url_(new QLineEdit(QString::fromStdString(current.url))),
      problem_(new QLabel) {
  setObjectName("PublishingDialog");
  setWindowTitle("Publishing");
  publish_->setObjectName("MqttPublish");
  // Set before the toggled connection below, so ShowProblem cannot run while save_ is still unset.
  publish_->setChecked(current.publish);
  url_->setObjectName("MqttUrl");
  url_->setPlaceholderText("mqtt://HOST:1883/zabrelk5/STATION");
  url_->setMinimumWidth(320);
  problem_->setObjectName("MqttProblem");
  problem_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(publish_);
  form->addRow("MQTT broker &URL:", url_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  // ShowProblem enables or disables this button, so it must be set before the first ShowProblem
  // call at the end.
  save_ = buttons->button(QDialogButtonBox::Save);
  save_->setObjectName("MqttSave");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(publish_, &QCheckBox::toggled, this, &PublishingDialog::ShowProblem);
  connect(url_, &QLineEdit::textChanged, this, &PublishingDialog::ShowProblem);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  // Makes the message and Save match the choice the dialog opened with.
  ShowProblem();
}

// Trimmed, so spaces around the URL neither fail the parse nor get saved.
MqttChoice PublishingDialog::Choice() const { return {publish_->isChecked(), url_->text().trimmed().toStdString()}; }

// A URL is checked once there is one; publishing needs one that works.
void PublishingDialog::ShowProblem() {
  const MqttChoice choice = Choice();
  const bool usable = ParseMqttUrl(choice.url).has_value();
  // An empty URL with publishing off shows no message. A bad URL with publishing off shows the
  // message but leaves Save enabled.
  problem_->setText(usable || (choice.url.empty() && !choice.publish)
                        ? QString()
                        : "The URL must look like mqtt://[USER[:PASSWORD]@]HOST[:PORT][/PREFIX], "
                          "the port 1 to 65535, no + or # in the prefix");
  save_->setEnabled(!choice.publish || usable);
}

std::optional<MqttChoice> AskForPublishing(const MqttChoice& current, QWidget* parent) {
  PublishingDialog dialog(current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace zk5
