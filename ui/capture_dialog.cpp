#include "ui/capture_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <memory>

namespace zk5 {
namespace {

constexpr char kAllFiles[] = "All Files (*.*)";

QStringList FiltersOf(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::kKiss:
      return {"KISS Files (*.kss)", "Text Files (*.txt)", kAllFiles};
    case CaptureKind::kHexText:
      return {"Text Files (*.txt)", kAllFiles};
    case CaptureKind::kSatnogs:
      break;
  }
  return {"SatNOGS Exports (*.csv)", kAllFiles};
}

// The title is the command that opened the dialog.
QString TitleOf(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::kKiss:
      return "Open Kissfile";
    case CaptureKind::kHexText:
      return "Open TextFile";
    case CaptureKind::kSatnogs:
      break;
  }
  return "Open SatNOGS Export";
}

// The dialog matches the pattern in parentheses, and "*.*" would only match
// names with a dot. The file list therefore gets the pattern "*" whenever the
// last filter becomes the chosen one; the filter's text stays as shown.
void MatchEveryFileForTheLastFilter(QFileDialog* dialog) {
  auto* model = dialog->findChild<QFileSystemModel*>();
  auto* filters = dialog->findChild<QComboBox*>("fileTypeCombo");
  if (model == nullptr || filters == nullptr) return;
  QObject::connect(
      filters, &QComboBox::currentIndexChanged, dialog,
      [model, filters](int index) {
        if (index == filters->count() - 1) model->setNameFilters({"*"});
      },
      Qt::QueuedConnection);
}

}  // namespace

QFileDialog* MakeCaptureDialog(QWidget* parent, CaptureKind kind) {
  auto* dialog = new QFileDialog(parent, TitleOf(kind));
  // Qt's own dialog everywhere, so the filters behave alike on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilters(FiltersOf(kind));
  MatchEveryFileForTheLastFilter(dialog);
  return dialog;
}

QStringList ChooseCaptureFiles(QWidget* parent, CaptureKind kind) {
  const std::unique_ptr<QFileDialog> dialog(MakeCaptureDialog(parent, kind));
  return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

}  // namespace zk5
