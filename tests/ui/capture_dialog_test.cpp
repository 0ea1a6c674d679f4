/*
 * Checks the file dialog MakeCaptureDialog builds for each capture kind: its title, its name
 * filters in order with the first one preselected, and a selection of one or more existing files.
 * A second test shows a KISS dialog on a temporary folder and checks that the first filter lists
 * only the .kss file, while the last filter lists every file, with or without a dot. ListedNames
 * polls the dialog's file-system model, because that model reads the folder in the background.
 */
#include "ui/capture_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>
#include <memory>

#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

TEST(CaptureDialog, IsTitledByItsCommandAndOffersTheKindsFilters) {
  struct Case {
    CaptureKind kind;
    const char* title;
    QStringList filters;
  };
  const Case cases[] = {
      {CaptureKind::kKiss, "Open Kissfile", {"KISS Files (*.kss)", "Text Files (*.txt)", "All Files (*.*)"}},
      {CaptureKind::kHexText, "Open TextFile", {"Text Files (*.txt)", "All Files (*.*)"}},
      {CaptureKind::kSatnogs, "Open SatNOGS Export", {"SatNOGS Exports (*.csv)", "All Files (*.*)"}},
  };
  for (const Case& test : cases) {
    const std::unique_ptr<QFileDialog> dialog(MakeCaptureDialog(nullptr, test.kind));
    EXPECT_EQ(dialog->windowTitle(), test.title);
    EXPECT_EQ(dialog->nameFilters(), test.filters);
    EXPECT_EQ(dialog->selectedNameFilter(), test.filters.front());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  }
}

// The names the dialog lists in its folder, once it has read them.
QStringList ListedNames(QFileDialog& dialog, int expected) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  QStringList names;
  (void)QTest::qWaitFor(
      [&] {
        names.clear();
        const QModelIndex folder = model->index(dialog.directory().absolutePath());
        for (int row = 0; row < model->rowCount(folder); ++row) {
          const QModelIndex file = model->index(row, 0, folder);
          // Only enabled entries are counted, since names the current filter rejects may still be
          // in the model but disabled.
          if (model->flags(file) & Qt::ItemIsEnabled) names << file.data().toString();
        }
        names.sort();
        // The wait ends once exactly `expected` names appear; on a timeout the last reading is
        // returned, so the caller's comparison shows what was listed.
        return names.size() == expected;
      },
      5000);
  return names;
}

TEST(CaptureDialog, AllFilesListsNamesWithAndWithoutADot) {
  TempDir dir;
  for (const char* name : {"pass.kss", "pass.txt", "capture"}) dir.Write(name, "x");
  const std::unique_ptr<QFileDialog> dialog(MakeCaptureDialog(nullptr, CaptureKind::kKiss));
  dialog->setDirectory(QString::fromStdString(dir.PathOf("")));
  dialog->show();
  // Under the first filter, "KISS Files (*.kss)", only pass.kss of the three files matches.
  EXPECT_EQ(ListedNames(*dialog, 1), QStringList{"pass.kss"});

  // The user picks the last filter in the combo box.
  auto* filters = dialog->findChild<QComboBox*>("fileTypeCombo");
  filters->setFocus();
  // End moves the combo box to its last entry, "All Files (*.*)", just as a keyboard user would.
  QTest::keyClick(filters, Qt::Key_End);
  ASSERT_EQ(filters->currentText(), "All Files (*.*)");
  EXPECT_EQ(ListedNames(*dialog, 3), (QStringList{"capture", "pass.kss", "pass.txt"}));
}

}  // namespace
}  // namespace zk5
