#include "ui/history_chart.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

struct LoadedWindow {
  explicit LoadedWindow(int records) {
    const std::string path =
        dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = records}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    if (records > 0) window.LoadCaptureFiles(CaptureKind::kKiss);
  }
  HistoryChart& Chart() { return *window.findChild<HistoryChart*>(); }
  QCheckBox* Check(const char* name) { return window.findChild<QCheckBox*>(name); }

  void ExpectRowsOfChannel(int channel) {
    const RecordStore& store = window.Session().Store();
    ASSERT_EQ(Chart().RowCount(), store.RecordCount());
    for (int r = 1; r <= store.RecordCount(); ++r) {
      EXPECT_EQ(Chart().RowKey(r), r);
      EXPECT_EQ(Chart().RowValue(r), store.RecordAt(r)->values[static_cast<std::size_t>(channel)]) << r;
    }
  }

  TempDir dir;
  MainWindow window;
};

TEST(HistoryChart, ChartsThePacketCounterOfEveryRecordAfterALoad) {
  LoadedWindow w(17);
  EXPECT_TRUE(w.Chart().ShowsBars());
  EXPECT_EQ(w.Chart().SeriesSetting(), 1.0f);
  w.ExpectRowsOfChannel(1);

  w.window.findChild<QRadioButton*>(ControlName("Option1", 3))->click();
  w.ExpectRowsOfChannel(3);
}

TEST(HistoryChart, ModeCheckSwitchesBetweenBarsAndLine) {
  LoadedWindow w(17);
  w.Check("Check2")->click();
  EXPECT_FALSE(w.Chart().ShowsBars());
  EXPECT_EQ(w.Chart().SeriesSetting(), 100.0f);
  w.ExpectRowsOfChannel(1);

  w.Check("Check1")->click();  // refills in the same mode
  EXPECT_FALSE(w.Chart().ShowsBars());
  w.ExpectRowsOfChannel(1);

  w.Check("Check2")->click();
  EXPECT_TRUE(w.Chart().ShowsBars());
  EXPECT_EQ(w.Chart().SeriesSetting(), 1.0f);
  w.ExpectRowsOfChannel(1);
}

TEST(HistoryChart, BeforeAnyLoadAClickChartsNothing) {
  LoadedWindow w(0);
  w.Check("Check2")->click();
  EXPECT_EQ(w.window.SelectedChannel(), 0);
  EXPECT_EQ(w.Chart().RowCount(), 0);
  EXPECT_EQ(w.Chart().SeriesSetting(), 100.0f);
}

TEST(HistoryChart, ThousandsOfBarsLeaveNoGapsAndFollowTheirValues) {
  QGroupBox frame;
  frame.resize(705, 305);
  HistoryChart chart(&frame);
  RecordStore store;
  for (int r = 1; r <= 5000; ++r) store.AppendRecord().values[1] = r;  // far more bars than pixel columns
  chart.ChartChannelHistory(1, store);
  QCustomPlot* plot = chart.Plot();
  const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();

  const QColor bar = static_cast<QCPBars*>(plot->plottable(0))->brush().color();
  const QRect area = plot->axisRect()->rect();
  const int above_zero = static_cast<int>(plot->yAxis->coordToPixel(0)) - 1;
  int previous_top = area.bottom();
  for (int x = area.left() + 2; x < area.right() - 2; ++x) {
    ASSERT_EQ(image.pixelColor(x, above_zero), bar) << "no bar in column " << x;
    int top = area.top();
    while (image.pixelColor(x, top) != bar) ++top;
    EXPECT_LE(top, previous_top + 1) << "column " << x << " lower than the one before";
    previous_top = top;
  }
  EXPECT_LT(previous_top, area.top() + area.height() / 10);  // the largest values reach near the top
}

TEST(HistoryChart, CheckBoxesSitOnTheFrameEdge) {
  LoadedWindow w(0);
  const QGroupBox* frame = w.window.findChild<QGroupBox*>("Frame1");
  EXPECT_EQ(w.Check("Check2")->geometry(), QRect(664, 280, 25, 17));
  EXPECT_EQ(w.Check("Check1")->geometry(), QRect(664, 304, 25, 17));
  EXPECT_EQ(frame->height() - w.Check("Check1")->y(), 1);  // only its top row lies inside the frame
}

}  // namespace
}  // namespace zk5
