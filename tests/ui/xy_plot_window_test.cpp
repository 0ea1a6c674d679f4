// The X-Y plot: one channel against another, a point for each record where
// both have a value, coloured by time.

#include "ui/xy_plot_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "core/reception_time.h"
#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr std::int64_t kFirstTime = 1'765'000'000'000;  // 2025-12-06, in milliseconds since 1970
// One minute between frames; a record with curves uses two steps, its housekeeping frame and its
// experiment frame.
constexpr std::int64_t kStep = 60'000;
constexpr int kVoltage = 3;  // bus sys voltage: a value in every record
// The first figure channel, shown as the ZpXp Isc channel in the titles checked below.
constexpr int kIsc = AnalysisChannels::kFirstFigure;

// Timed KISS records; with `curves` false their experiment data is missing
// and every solar-cell figure is empty.
std::string TimedRecords(int records, bool curves, std::int64_t first_ms, std::uint32_t seed) {
  // With one experiment frame per housekeeping frame, each record carries curves; with none, it
  // carries none.
  return GenerateCapture({.kind = CaptureKind::kKiss,
                          .housekeeping_frames = records,
                          .experiments_per_housekeeping = curves ? 1 : 0,
                          .seed = seed,
                          .first_reception_ms = first_ms,
                          .reception_step_ms = kStep})
      .file_bytes;
}

// A main window loaded with one capture, with the X-Y plot opened the way a user opens it; `xy`
// stays null if any step fails, which is why every test asserts on it first.
struct XyWindow {
  // Loads `capture` and opens the X-Y plot from the chart's menu.
  explicit XyWindow(const std::string& capture) {
    const std::string path = dir.Write("pass.kss", capture);
    // The chooser hands back the file written here, so loading opens no dialog.
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    // The chart's selected channel is the one the X-Y plot takes as its X, as the first test
    // checks.
    window.SelectChannel(kVoltage);
    user::ShowForInput(window);
    HistoryChart& chart = *window.findChild<QWidget*>("Frame1")->findChild<HistoryChart*>();
    // The right click goes through the window at the chart's centre, so the chart's context menu
    // opens only if nothing covers it.
    user::RightClick(chart.Plot());
    QMenu* menu = OpenedMenu();
    if (menu == nullptr) return;
    user::Click(menu, {}, menu->actionGeometry(menu->findChild<QAction*>("MnuXyPlot")).center());
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
    xy = window.findChild<XyPlotWindow*>();
    if (xy != nullptr) (void)QTest::qWaitForWindowExposed(xy);
  }

  // Polls the active popup for up to two seconds; null when no menu opened.
  static QMenu* OpenedMenu() {
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                          2000);
    return menu;
  }

  // The records where both channels have a value, as the channels give them record by record.
  std::vector<int> RecordsWithBoth(int x, int y) {
    // A fresh set of channels is used, independent of the plot, so the expected records do not
    // come from the code under test. Record numbers start at 1 and run through RecordCount.
    AnalysisChannels channels;
    const RecordStore& store = window.Session().Store();
    std::vector<int> records;
    for (int record = 1; record <= store.RecordCount(); ++record) {
      const TelemetryRecord values = store.RecordAt(record);
      if (channels.ValueOf(x, values) && channels.ValueOf(y, values)) records.push_back(record);
    }
    return records;
  }

  TempDir dir;
  MainWindow window;
  XyPlotWindow* xy = nullptr;
};

// The gradient colour at a position from 0, the oldest, to 1, the newest.
QRgb GradientEnd(double position) { return TimeGradient().color(position, QCPRange(0, 1)); }

TEST(XyPlotWindow, PlotsExactlyTheRecordsWithBothValuesColouredFromOldestToNewest) {
  // Records 4 and 5 have no curves: no Isc, no point.
  XyWindow w(TimedRecords(3, true, kFirstTime, 1) + TimedRecords(2, false, kFirstTime + 6 * kStep, 2) +
             TimedRecords(3, true, kFirstTime + 12 * kStep, 3));
  ASSERT_NE(w.xy, nullptr);
  EXPECT_EQ(w.xy->XChooser()->currentData().toInt(), kVoltage);
  EXPECT_EQ(w.xy->YChooser()->currentData().toInt(), kIsc);
  EXPECT_EQ(w.xy->YChooser()->currentText(), "ZpXp Isc (\u00b5A)");
  EXPECT_EQ(w.xy->windowTitle(), "X-Y Plot: ZpXp Isc (\u00b5A) against bus sys voltage (V)");

  const XyScatter& scatter = w.xy->Plot().Scatter();
  const std::vector<int> expected = w.RecordsWithBoth(kVoltage, kIsc);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(scatter.Points().records, expected);
  // Records 4 and 5 are the second block, which has no Isc.
  for (const int empty : {4, 5}) EXPECT_EQ(std::count(expected.begin(), expected.end(), empty), 0);
  AnalysisChannels channels;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TelemetryRecord record = w.window.Session().Store().RecordAt(expected[i]);
    EXPECT_EQ(scatter.Points().x[i], channels.ValueOf(kVoltage, record));
    EXPECT_EQ(scatter.Points().y[i], channels.ValueOf(kIsc, record));
  }

  // By reception time, oldest to newest, on the colour bar's range.
  EXPECT_TRUE(scatter.Points().by_time);
  EXPECT_TRUE(std::is_sorted(scatter.Points().when.begin(), scatter.Points().when.end()));
  // Points are sorted by time, so the first point gets the gradient's start and the last its end.
  EXPECT_EQ(scatter.Colors().front(), GradientEnd(0));
  EXPECT_EQ(scatter.Colors().back(), GradientEnd(1));
  // The colour bar spans exactly from the first time to the last.
  EXPECT_EQ(w.xy->Plot().ColorBar().dataRange(), QCPRange(scatter.Points().when.front(), scatter.Points().when.back()));
}

TEST(XyPlotWindow, OrdersPointsByReceptionTimeNotByRecordNumber) {
  // The second half was received before the first.
  XyWindow w(TimedRecords(3, true, kFirstTime + 100 * kStep, 1) + TimedRecords(3, true, kFirstTime, 2));
  ASSERT_NE(w.xy, nullptr);
  ASSERT_EQ(w.xy->Plot().Scatter().Points().records, (std::vector<int>{4, 5, 6, 1, 2, 3}));
  // Point times are seconds: the first timestamp in milliseconds divided by 1000.
  EXPECT_EQ(w.xy->Plot().Scatter().Points().when.front(), kFirstTime / 1000.0);
}

TEST(XyPlotWindow, WithoutTimesColoursByRecordNumberAndOtherChannelsCanBeChosen) {
  // No reception times are given, so the capture has no timestamps and each point's time is its
  // record number.
  XyWindow w(GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 5}).file_bytes);
  ASSERT_NE(w.xy, nullptr);
  const XyScatter& scatter = w.xy->Plot().Scatter();
  EXPECT_FALSE(scatter.Points().by_time);
  EXPECT_EQ(scatter.Points().when, (std::vector<double>{1, 2, 3, 4, 5}));

  QComboBox* y = w.xy->YChooser();
  // The list is opened by a click and the item is clicked in its view, as a user would; scrolling
  // first puts the item under the pointer.
  user::Click(y);
  ASSERT_TRUE(QTest::qWaitFor([y] { return y->view()->isVisible(); }, 2000));
  const QModelIndex item = y->model()->index(y->findData(9), 0);
  y->view()->scrollTo(item);
  user::Click(y->view()->viewport(), {}, y->view()->visualRect(item).center());
  ASSERT_TRUE(QTest::qWaitFor([y] { return !y->view()->isVisible(); }, 2000));
  EXPECT_EQ(scatter.Points().records, w.RecordsWithBoth(kVoltage, 9));
  const RecordStore& store = w.window.Session().Store();
  for (std::size_t i = 0; i < scatter.Points().size(); ++i) {
    // The stored value must be what is plotted on the Y axis for each record.
    EXPECT_EQ(scatter.Points().y[i], store.ValueAt(scatter.Points().records[i], 9));
  }
}

TEST(XyPlotWindow, ZoomsPansAndShowsEverythingAgain) {
  XyWindow w(TimedRecords(20, true, kFirstTime, 4));
  ASSERT_NE(w.xy, nullptr);
  XyPlot& plot = w.xy->Plot();
  const QCPRange all_x = plot.xAxis->range();
  const QCPRange all_y = plot.yAxis->range();
  const QPoint center = plot.axisRect()->rect().center();
  // Each notch scales both ranges by kZoomStep, so two notches give kZoomStep squared. The
  // tolerance is a billionth of the full size.
  user::Wheel(&plot, center, 2);
  EXPECT_NEAR(plot.xAxis->range().size(), all_x.size() * kZoomStep * kZoomStep, 1e-9 * all_x.size());
  EXPECT_NEAR(plot.yAxis->range().size(), all_y.size() * kZoomStep * kZoomStep, 1e-9 * all_y.size());
  const QCPRange zoomed_x = plot.xAxis->range();
  // Dragging 60 pixels to the right pans the view: the lower bound drops and the width stays the
  // same.
  user::Drag(&plot, center, center + QPoint(60, 0));
  EXPECT_LT(plot.xAxis->range().lower, zoomed_x.lower);
  EXPECT_NEAR(plot.xAxis->range().size(), zoomed_x.size(), 1e-9 * zoomed_x.size());
  // A double click restores exactly the ranges shown before zooming.
  user::DoubleClick(&plot, center);
  EXPECT_EQ(plot.xAxis->range(), all_x);
  EXPECT_EQ(plot.yAxis->range(), all_y);
}

TEST(XyPlotWindow, SavesThePlotAsAPicture) {
  XyWindow w(TimedRecords(10, true, kFirstTime, 5));
  ASSERT_NE(w.xy, nullptr);
  const QString path = QString::fromStdString(w.dir.PathOf("xy.png"));
  // The chooser returns the path and an 800 by 600 size without a dialog; the written picture must
  // have that size.
  w.xy->Saving().SetChooser([path](ChartFileKind, QSize) { return std::optional(ChartSaveTarget{path, {800, 600}}); });
  user::RightClick(&w.xy->Plot());
  QMenu* menu = XyWindow::OpenedMenu();
  ASSERT_NE(menu, nullptr);
  user::Click(menu, {}, menu->actionGeometry(w.xy->Saving().SavePngAction()).center());
  (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  EXPECT_EQ(QImage(path).size(), QSize(800, 600));
  // The status line's tooltip reports the written file.
  EXPECT_EQ(w.window.findChild<QLineEdit*>("Text4")->toolTip(), path + " has been written");
}

// "Save data as CSV..." writes the points in view: zoomed in around the
// middle of the plot, the points beyond it are left out.
TEST(XyPlotWindow, SavesThePointsInViewAsCsv) {
  XyWindow w(TimedRecords(20, true, kFirstTime, 6));
  ASSERT_NE(w.xy, nullptr);
  XyPlot& plot = w.xy->Plot();
  // Three notches around the centre narrow the view so that some points fall outside it, which the
  // counts below check.
  user::Wheel(&plot, plot.axisRect()->rect().center(), 3);
  const QString path = QString::fromStdString(w.dir.PathOf("points.csv"));
  w.xy->Saving().SetChooser([path](ChartFileKind, QSize) { return std::optional(ChartSaveTarget{path, {}}); });
  user::RightClick(&plot);
  QMenu* menu = XyWindow::OpenedMenu();
  ASSERT_NE(menu, nullptr);
  user::Click(menu, {}, menu->actionGeometry(w.xy->Saving().SaveCsvAction()).center());
  (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);

  const XyPoints& points = plot.Scatter().Points();
  const QCPRange x = plot.xAxis->range();
  const QCPRange y = plot.yAxis->range();
  // Semicolon-separated fields with a trailing semicolon and CR LF line ends; the values have two
  // decimals with a dot.
  std::string expected = "record;time (UTC);bus sys voltage;ZpXp Isc;\r\n";
  int in_view = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A point counts as in view only when both its x and its y lie within the axis ranges.
    if (!x.contains(points.x[i]) || !y.contains(points.y[i])) continue;
    ++in_view;
    expected += std::to_string(points.records[i]) + ';' +
                FormatUtcTime(w.window.Session().Store().ReceivedMsAt(points.records[i])) + ';' +
                FormatFixed2(points.x[i], ".") + ';' + FormatFixed2(points.y[i], ".") + ";\r\n";
  }
  EXPECT_GT(in_view, 0);
  EXPECT_LT(in_view, static_cast<int>(points.size()));
  QFile csv(path);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(), expected);
  EXPECT_EQ(w.window.findChild<QLineEdit*>("Text4")->toolTip(), path + " has been written");
}

}  // namespace
}  // namespace zk5
