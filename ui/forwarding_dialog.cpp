/*
 * Builds a form from a forward check box and one line edit per entry of kFields. Each entry ties a
 * label and an object name to a SidsSettings member, so one table both fills the edits from the
 * current settings and reads them back in Choice. Every edit of a field, and every toggle of the
 * check box, runs ShowProblem. ShowProblem validates the choice as it stands and lets Save through
 * only while forwarding is off or the settings pass.
 */
#include "ui/forwarding_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk5 {
namespace {

// The fields of the dialog: label, object name and the setting each edits.
struct Field {
  const char* label;
  const char* object_name;
  // A pointer to member lets a single loop read and write any of the string settings.
  std::string SidsSettings::*setting;
};

constexpr std::array<Field, 5> kFields{{
    {"Server &URL:", "SidsUrl", &SidsSettings::url},
    {"&NORAD ID:", "SidsNoradId", &SidsSettings::norad_id},
    {"&Callsign:", "SidsCallsign", &SidsSettings::callsign},
    {"&Longitude:", "SidsLongitude", &SidsSettings::longitude},
    {"L&atitude:", "SidsLatitude", &SidsSettings::latitude},
}};

}  // namespace

ForwardingDialog::ForwardingDialog(const ForwardingChoice& current, QWidget* parent)
    : QDialog(parent), forward_(new QCheckBox("&Forward every frame received live")), problem_(new QLabel) {
  setObjectName("ForwardingDialog");
  setWindowTitle("Forwarding");
  forward_->setObjectName("SidsForward");
  forward_->setChecked(current.forward);
  problem_->setObjectName("SidsProblem");
  problem_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(forward_);
  for (std::size_t f = 0; f < kFields.size(); ++f) {
    fields_[f] = new QLineEdit(QString::fromStdString(current.settings.*kFields[f].setting));
    fields_[f]->setObjectName(kFields[f].object_name);
    form->addRow(kFields[f].label, fields_[f]);
    connect(fields_[f], &QLineEdit::textChanged, this, &ForwardingDialog::ShowProblem);
  }
  // Indices 3 and 4 are longitude and latitude only by kFields' order; reordering kFields must
  // move these.
  fields_[3]->setPlaceholderText("8.95564E");
  fields_[4]->setPlaceholderText("49.73145N");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  save_ = buttons->button(QDialogButtonBox::Save);
  save_->setObjectName("SidsSave");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(forward_, &QCheckBox::toggled, this, &ForwardingDialog::ShowProblem);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  // Run once here so the problem text and the Save button match the initial values before any
  // edit.
  ShowProblem();
}

ForwardingChoice ForwardingDialog::Choice() const {
  ForwardingChoice choice{forward_->isChecked(), {}};
  for (std::size_t f = 0; f < kFields.size(); ++f)
    choice.settings.*kFields[f].setting = fields_[f]->text().trimmed().toStdString();
  return choice;
}

void ForwardingDialog::ShowProblem() {
  const ForwardingChoice choice = Choice();
  const std::optional<std::string> problem = SidsSettingsProblem(choice.settings);
  problem_->setText(problem ? QString::fromStdString(*problem) : QString());
  // With forwarding off, Save stays enabled even when a problem is shown.
  save_->setEnabled(!choice.forward || !problem);
}

std::optional<ForwardingChoice> AskForForwarding(const ForwardingChoice& current, QWidget* parent) {
  ForwardingDialog dialog(current, parent);
  // Choice is read after the modal run ends and before the dialog leaves scope.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace zk5
