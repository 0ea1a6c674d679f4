// The chart's menu saves the chart as a picture, copies it, and saves the
// visible records' values as CSV.

#include "ui/chart_saving.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

struct SavingWindow {
  SavingWindow() {
    const std::string path =
        dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 200}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
    Chart().Saving().SetChooser([this](ChartFileKind kind, QSize) {
      asked.push_back(kind);
      return std::optional(ChartSaveTarget{target_path, target_size});
    });
  }
  HistoryChart& Chart() { return *window.findChild<HistoryChart*>(); }
  // Opens the chart's menu with a right click and chooses the action.
  void Choose(QAction* action) {
    user::RightClick(Chart().Plot());
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000));
    user::Click(menu, {}, menu->actionGeometry(action).center());
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  }
  QString Status() const { return window.findChild<QLineEdit*>("Text4")->toolTip(); }

  TempDir dir;
  MainWindow window;
  std::vector<ChartFileKind> asked;
  QString target_path;
  QSize target_size;
};

TEST(ChartSaving, SavesThePictureAtTheChosenSizeAndCopiesIt) {
  SavingWindow w;
  w.target_path = QString::fromStdString(w.dir.PathOf("chart.png"));
  w.target_size = QSize(1200, 500);
  w.Choose(w.Chart().Saving().SavePngAction());
  EXPECT_EQ(QImage(w.target_path).size(), QSize(1200, 500));
  EXPECT_EQ(w.Status(), w.target_path + " has been written");

  w.target_path = QString::fromStdString(w.dir.PathOf("chart.pdf"));
  w.Choose(w.Chart().Saving().SavePdfAction());
  QFile pdf(w.target_path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_EQ(w.asked, (std::vector<ChartFileKind>{ChartFileKind::kPng, ChartFileKind::kPdf}));

  w.target_path = QString::fromStdString(w.dir.PathOf("no/such/folder/chart.png"));
  w.Choose(w.Chart().Saving().SavePngAction());
  EXPECT_EQ(w.Status(), w.target_path + " could not be written");

  QApplication::clipboard()->clear();
  w.Choose(w.Chart().Saving().CopyAction());
  EXPECT_EQ(QApplication::clipboard()->image().size(), w.Chart().Plot()->size());
}

TEST(ChartSaving, SavesTheVisibleRecordsValuesAsCsv) {
  SavingWindow w;
  const RecordStore& store = w.window.Session().Store();
  w.target_path = QString::fromStdString(w.dir.PathOf("range.csv"));
  w.Chart().ShowRange(QCPRange(40.5, 75.5));
  w.Choose(w.Chart().Saving().SaveCsvAction());
  EXPECT_EQ(w.asked, (std::vector<ChartFileKind>{ChartFileKind::kCsv}));

  std::string expected = "record;time (UTC);packet counter;\r\n";
  for (int r = 41; r <= 75; ++r)
    expected += std::to_string(r) + ";;" + FormatFixed2(store.ValueAt(r, 1), ".") + ";\r\n";
  QFile csv(w.target_path);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(), expected);
  EXPECT_EQ(w.Status(), w.target_path + " has been written");

  w.target_path = QString::fromStdString(w.dir.PathOf("no/such/folder/range.csv"));
  w.Choose(w.Chart().Saving().SaveCsvAction());
  EXPECT_TRUE(w.Status().startsWith(w.target_path + " could not be written: ")) << w.Status().toStdString();
  EXPECT_GT(w.Status().size(), (w.target_path + " could not be written: ").size());  // says why
}

}  // namespace
}  // namespace zk5
