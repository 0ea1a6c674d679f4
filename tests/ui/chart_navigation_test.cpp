// Zooming and panning the history chart with the mouse and the keys, the y
// axis following the visible records, and the statistics of what is visible.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

#include "core/range_statistics.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr int kRecords = 1000;

struct ChartWindow {
  ChartWindow() {
    const std::string path = dir.Write(
        "pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = kRecords}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
    window.activateWindow();
  }
  HistoryChart& Chart() { return *window.findChild<HistoryChart*>(); }
  QCustomPlot* Plot() { return Chart().Plot(); }
  QCPRange Shown() { return Plot()->xAxis->range(); }
  // A point in the chart area at record `record`, halfway up.
  QPoint AtRecord(double record) {
    return QPoint(static_cast<int>(std::lround(Plot()->xAxis->coordToPixel(record))),
                  Plot()->axisRect()->rect().center().y());
  }
  QPoint Middle() { return Plot()->axisRect()->rect().center(); }

  TempDir dir;
  MainWindow window;
};

const QCPRange kAllRecords(0.5, kRecords + 0.5);

TEST(ChartNavigation, WheelZoomsAroundThePointerAndADoubleClickShowsAllRecords) {
  ChartWindow w;
  ASSERT_EQ(w.Shown(), kAllRecords);
  const QPoint at = w.AtRecord(250);
  user::Wheel(w.Plot(), at, 3);
  const QCPRange zoomed = w.Shown();
  EXPECT_NEAR(zoomed.size(), kAllRecords.size() * std::pow(0.8, 3), 1e-6);
  EXPECT_NEAR(w.Plot()->xAxis->pixelToCoord(at.x()), 250, zoomed.size() / 500);  // the record stays under the pointer

  user::Wheel(w.Plot(), at, -1);
  EXPECT_NEAR(w.Shown().size(), zoomed.size() / 0.8, 1e-6);
  user::Wheel(w.Plot(), at, -50);  // out as far as all records, no farther
  EXPECT_EQ(w.Shown(), kAllRecords);
  user::Wheel(w.Plot(), at, 100);  // in as far as a few records
  EXPECT_GE(w.Shown().size(), 4 - 1e-9);
  EXPECT_LT(w.Shown().size(), 5);

  user::DoubleClick(w.Plot(), w.Middle());
  EXPECT_EQ(w.Shown(), kAllRecords);
}

TEST(ChartNavigation, DragPansWithinTheRecords) {
  ChartWindow w;
  user::Wheel(w.Plot(), w.Middle(), 10);
  const QCPRange zoomed = w.Shown();
  const double records_per_pixel = zoomed.size() / w.Plot()->axisRect()->width();
  user::Drag(w.Plot(), w.Middle(), w.Middle() - QPoint(100, 0));  // the records move left: later ones come in
  EXPECT_NEAR(w.Shown().lower, zoomed.lower + 100 * records_per_pixel, 1e-6);
  EXPECT_NEAR(w.Shown().size(), zoomed.size(), 1e-6);

  for (int i = 0; i < 30; ++i) user::Drag(w.Plot(), w.Middle(), w.Middle() - QPoint(300, 0));
  EXPECT_DOUBLE_EQ(w.Shown().upper, kAllRecords.upper);
  EXPECT_NEAR(w.Shown().size(), zoomed.size(), 1e-6);
  for (int i = 0; i < 60; ++i) user::Drag(w.Plot(), w.Middle(), w.Middle() + QPoint(300, 0));
  EXPECT_DOUBLE_EQ(w.Shown().lower, kAllRecords.lower);
}

TEST(ChartNavigation, ARightOrCtrlDragZoomsToTheMarkedRecords) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  };
  for (const auto& [button, modifiers] : {Case{Qt::RightButton, {}}, Case{Qt::LeftButton, Qt::ControlModifier}}) {
    SCOPED_TRACE(button);
    ChartWindow w;
    user::Drag(w.Plot(), w.AtRecord(600), w.AtRecord(400), button, modifiers);  // either way round
    EXPECT_NEAR(w.Shown().lower, 400, 2);
    EXPECT_NEAR(w.Shown().upper, 600, 2);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // a drag is no click: no menu
  }
}

TEST(ChartNavigation, KeysZoomAndPanTheFocusedChartAndLeaveTheWindowsShortcutsElsewhere) {
  ChartWindow w;
  user::Click(w.Plot());  // the chart takes the focus
  ASSERT_TRUE(w.Plot()->hasFocus());
  const int record = w.window.CurrentRecord();

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double size_factor;  // of the shown span
    double moved_share;  // of the span, the shown range's centre moves by
  };
  const Step steps[] = {{Qt::Key_Plus, {}, 0.8, 0},  {Qt::Key_Plus, Qt::ShiftModifier, 0.8, 0},
                        {Qt::Key_Up, {}, 0.8, 0},    {Qt::Key_Minus, {}, 1.25, 0},
                        {Qt::Key_Down, {}, 1.25, 0}, {Qt::Key_Equal, {}, 0.8, 0},
                        {Qt::Key_Left, {}, 1, -0.1}, {Qt::Key_Right, {}, 1, 0.1}};
  user::Key(w.window, Qt::Key_Plus);
  user::Key(w.window, Qt::Key_Plus);  // room to pan either way
  for (const auto& [key, modifiers, size_factor, moved_share] : steps) {
    SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
    const QCPRange before = w.Shown();
    user::Key(w.window, key, modifiers);
    EXPECT_NEAR(w.Shown().size(), before.size() * size_factor, 1e-6);
    // Zooms keep the record at the middle pixel in place: the centre moves by less than a pixel.
    EXPECT_NEAR(w.Shown().center() - before.center(), moved_share * before.size(),
                before.size() / w.Plot()->axisRect()->width());
  }
  EXPECT_EQ(w.window.CurrentRecord(), record);  // Left and Right went to the chart
  for (const Qt::Key reset : {Qt::Key_Home, Qt::Key_0}) {
    user::Key(w.window, Qt::Key_Plus);
    user::Key(w.window, reset);
    EXPECT_EQ(w.Shown(), kAllRecords);
  }
  EXPECT_EQ(w.window.CurrentRecord(), record);

  // Away from the chart the keys move through the records again.
  user::Click(w.window.findChild<QRadioButton*>(ControlName("Option1", 3)));
  ASSERT_FALSE(w.Plot()->hasFocus());
  user::Key(w.window, Qt::Key_Home);
  EXPECT_EQ(w.window.CurrentRecord(), 1);
  user::Key(w.window, Qt::Key_Right);
  EXPECT_EQ(w.window.CurrentRecord(), 2);
}

TEST(ChartNavigation, TheYAxisFollowsTheVisibleRecordsUntilTheUserZoomsIt) {
  ChartWindow w;
  user::Click(w.window.findChild<QRadioButton*>(ControlName("Option1", 1)));  // the packet counter: rises
  const double all_top = w.Plot()->yAxis->range().upper;
  user::Drag(w.Plot(), w.AtRecord(10), w.AtRecord(60), Qt::RightButton);
  const RangeStatistics& stats = *w.Chart().Statistics();
  EXPECT_LT(w.Plot()->yAxis->range().upper, all_top);
  EXPECT_GE(w.Plot()->yAxis->range().upper, stats.maximum);
  EXPECT_LT(w.Plot()->yAxis->range().upper, stats.maximum + 0.1 * (stats.maximum + 1));

  const QCPRange followed = w.Plot()->yAxis->range();
  user::Wheel(w.Plot(), w.Middle(), 2, Qt::ShiftModifier);
  const QCPRange y_zoomed = w.Plot()->yAxis->range();
  EXPECT_NEAR(y_zoomed.size(), followed.size() * 0.64, 1e-9);
  user::Wheel(w.Plot(), w.Middle(), 1);  // x zooms, y stays as the user set it
  EXPECT_EQ(w.Plot()->yAxis->range(), y_zoomed);

  user::DoubleClick(w.Plot(), w.Middle());  // everything, and y follows again
  EXPECT_DOUBLE_EQ(w.Plot()->yAxis->range().upper, all_top);
}

// The count and the records of the first minimum and maximum, record by record.
RangeStatistics DirectStatistics(const RecordStore& store, int channel, int first, int last) {
  RangeStatistics stats;
  const auto value = [&](int r) { return store.ValueAt(r, channel); };
  stats.minimum_record = stats.maximum_record = first;
  for (int r = first; r <= last; ++r) {
    if (value(r) < value(stats.minimum_record)) stats.minimum_record = r;
    if (value(r) > value(stats.maximum_record)) stats.maximum_record = r;
  }
  stats.count = last - first + 1;
  return stats;
}

TEST(ChartNavigation, StatisticsAreThoseOfTheVisibleRecords) {
  ChartWindow w;
  const RecordStore& store = w.window.Session().Store();
  for (const int channel : {1, 3, 5}) {
    SCOPED_TRACE(channel);
    user::Click(w.window.findChild<QRadioButton*>(ControlName("Option1", channel)));
    ASSERT_EQ(w.window.SelectedChannel(), channel);
    for (const auto& [from, to] : {std::pair{1.0, 1000.0}, std::pair{123.0, 321.0}, std::pair{990.0, 1000.0}}) {
      user::DoubleClick(w.Plot(), w.Middle());
      if (from != 1) user::Drag(w.Plot(), w.AtRecord(from), w.AtRecord(to), Qt::RightButton);
      const QCPRange shown = w.Shown();
      const auto expected = DirectStatistics(store, channel, static_cast<int>(std::ceil(shown.lower)),
                                             static_cast<int>(std::floor(shown.upper)));
      const auto& actual = w.Chart().Statistics();
      ASSERT_TRUE(actual);
      EXPECT_EQ(actual->count, expected.count);
      EXPECT_EQ(actual->minimum_record, expected.minimum_record);
      EXPECT_EQ(actual->maximum_record, expected.maximum_record);
      EXPECT_EQ(actual->last_record, static_cast<int>(std::floor(shown.upper)));
      const QString text = w.Chart().StatisticsText();
      EXPECT_TRUE(text.contains(QString("(#%1)").arg(expected.minimum_record))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString("(#%1)").arg(expected.maximum_record))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString("%1 records").arg(expected.count))) << text.toStdString();
    }
  }
}

// While zoomed into a few of many records, each bar is drawn on its own with
// gaps between them, and the record labels number the records shown.
TEST(ChartNavigation, AZoomIntoManyRecordsDrawsSingleBarsAndLabelsTheirNumbers) {
  QGroupBox frame;
  frame.resize(705, 305);
  HistoryChart chart(&frame);
  user::ShowForInput(frame);
  RecordStore store;
  const FrameBytes five = fixtures::CounterFrame(5);
  for (int r = 1; r <= 1'000'000; ++r) fixtures::AppendRecordOf(store, five);
  chart.ChartChannelHistory(1, store);
  QCustomPlot* plot = chart.Plot();
  const double mid = plot->axisRect()->rect().center().x();
  for (int i = 0; i < 60; ++i) user::Wheel(plot, QPoint(static_cast<int>(mid), 100), 1);
  const QCPRange shown = plot->xAxis->range();
  ASSERT_LT(shown.size(), 100);
  plot->replot();

  const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();
  const QColor bar = static_cast<QCPBars*>(plot->plottable(0))->brush().color();
  const int row = static_cast<int>(plot->yAxis->coordToPixel(2.5));
  const int first = static_cast<int>(std::ceil(shown.lower)) + 1;
  EXPECT_EQ(image.pixelColor(static_cast<int>(plot->xAxis->coordToPixel(first)), row), bar);
  EXPECT_NE(image.pixelColor(static_cast<int>(plot->xAxis->coordToPixel(first + 0.5)), row), bar);  // the gap

  int labelled = 0;
  const QVector<double> ticks = plot->xAxis->tickVector();
  const QVector<QString> labels = plot->xAxis->tickVectorLabels();
  for (int i = 0; i < ticks.size(); ++i) {
    if (labels[i].isEmpty()) continue;
    ++labelled;
    EXPECT_TRUE(shown.contains(ticks[i])) << ticks[i];
    EXPECT_EQ(labels[i], QString::number(ticks[i], 'f', 0));
  }
  EXPECT_GE(labelled, 3);
}

}  // namespace
}  // namespace zk5
