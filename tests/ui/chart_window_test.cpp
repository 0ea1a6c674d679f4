// Charts in windows of their own, opened from the main chart's menu.

#include "ui/chart_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"
#include "ui/record_plot.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr int kRecords = 60;

// The main window with a capture of kRecords records loaded and shown.
struct LoadedWindow {
  // Writes a generated capture into a temporary folder and sets the file chooser to return its
  // path before LoadCaptureFiles, so the load opens that file without a dialog. The window is then
  // shown so that the synthetic clicks of the tests can reach it.
  LoadedWindow() {
    const std::string path = dir.Write(
        "pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = kRecords}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
  }
  // Looks the chart up on each call, as the HistoryChart found inside the widget named "Frame1".
  HistoryChart& MainChart() const { return *window.findChild<QWidget*>("Frame1")->findChild<HistoryChart*>(); }

  // A right click on the main chart, and a click on "Open in a new window":
  // the window that opened.
  ChartWindow* OpenChartWindow() {
    // The right click goes to the chart's plot, where the context menu offers the new-window
    // command.
    user::RightClick(MainChart().Plot());
    QMenu* menu = OpenedMenu();
    if (menu == nullptr) return nullptr;
    QAction* action = menu->findChild<QAction*>("MnuChartWindow");
    user::Click(menu, {}, menu->actionGeometry(action).center());
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
    // Only direct children of the main window are counted, and the last one in the list is taken
    // as the window this click opened.
    const QList<ChartWindow*> windows = window.findChildren<ChartWindow*>(Qt::FindDirectChildrenOnly);
    // A click that opened nothing leaves the count at known_windows and gives nullptr. For
    // example, a second call with one window already open needs two windows here.
    if (windows.size() <= known_windows) return nullptr;
    known_windows = windows.size();
    ChartWindow* opened = windows.back();
    if (!QTest::qWaitForWindowExposed(opened)) return nullptr;
    return opened;
  }

  // Polls for up to 2000 ms until a QMenu is the active popup, and gives nullptr if none appears.
  // It is static so a test can use it on a chart window's own menu.
  static QMenu* OpenedMenu() {
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                          2000);
    return menu;
  }

  TempDir dir;
  MainWindow window;
  // Counts the chart windows seen so far, so that each call to OpenChartWindow can tell that one
  // more has appeared.
  qsizetype known_windows = 0;
};

// A click on the box, and a click on the item of that text in its list.
void ChooseInBox(QComboBox* box, const QString& text) {
  user::Click(box);
  ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 2000));
  const QModelIndex item = box->model()->index(box->findText(text), 0);
  // The item is scrolled into view first, because in a long list its visualRect can lie outside
  // the viewport and the click would miss it.
  box->view()->scrollTo(item);
  user::Click(box->view()->viewport(), {}, box->view()->visualRect(item).center());
  ASSERT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 2000));
}

// Rows are numbered from 1 up to RowCount inclusive, so the vector holds exactly RowCount values
// in row order.
std::vector<double> RowValues(const HistoryChart& chart) {
  std::vector<double> values;
  for (int row = 1; row <= chart.RowCount(); ++row) values.push_back(chart.RowValue(row));
  return values;
}

// Records are numbered from 1, as are the chart rows, so that the two vectors can be compared
// element by element.
std::vector<double> ColumnOf(const RecordStore& store, int channel) {
  std::vector<double> values;
  for (int record = 1; record <= store.RecordCount(); ++record) values.push_back(store.ValueAt(record, channel));
  return values;
}

TEST(ChartWindow, OpensFromTheChartMenuWithTheChartedChannelsAsTheyWere) {
  LoadedWindow w;
  w.window.SelectChannel(5);
  w.window.ToggleChartedChannel(7);
  w.window.findChild<QCheckBox*>("Check2")->click();  // a line, as the main chart shows it
  ChartWindow* opened = w.OpenChartWindow();
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isWindow());
  EXPECT_FALSE(opened->isModal());
  const HistoryChart& chart = opened->Chart();
  // Channel 5, selected first, comes before the toggled channel 7, in the same order as on the
  // main chart.
  EXPECT_EQ(chart.Channels(), (std::vector<int>{5, 7}));
  EXPECT_EQ(RowValues(chart), ColumnOf(w.window.Session().Store(), 5));
  EXPECT_FALSE(chart.ShowsBars());
  EXPECT_EQ(opened->windowTitle(), "Chart: " + w.MainChart().ChartedNames());
  EXPECT_EQ(opened->ChannelChooser(0)->currentData().toInt(), 5);
  EXPECT_EQ(opened->ChannelChooser(1)->currentData().toInt(), 7);
  // The third chooser holds no channel because only two channels are charted.
  EXPECT_EQ(opened->ChannelChooser(2)->currentText(), "(none)");

  // Resized, the chart fills the window; its menu saves but opens no further window.
  opened->resize(1200, 700);
  // Processing events lets the layout follow the resize before the plot is measured. More than
  // 1100 of 1200 pixels means the chart takes up almost the whole window.
  QApplication::processEvents();
  EXPECT_GT(chart.Plot()->width(), 1100);
  EXPECT_GT(chart.Plot()->height(), 550);
  user::RightClick(chart.Plot());
  QMenu* menu = LoadedWindow::OpenedMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().contains(chart.Saving().SavePngAction()));
  EXPECT_EQ(menu->findChild<QAction*>("MnuChartWindow"), nullptr);
  // The menu is closed so that no popup stays open when the window is destroyed.
  menu->close();
}

TEST(ChartWindow, ZoomsOnItsOwnAndTwoWindowsChartDifferentChannels) {
  LoadedWindow w;
  w.window.SelectChannel(3);
  ChartWindow* first = w.OpenChartWindow();
  ASSERT_NE(first, nullptr);
  ChartWindow* second = w.OpenChartWindow();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);

  // The main chart's range is taken before the zoom, so that the test can show the zoom left it
  // and the second window alone.
  const QCPRange main_range = w.MainChart().VisibleRange();
  RecordPlot* plot = first->Chart().Plot();
  // The wheel turn is made at the centre of the axis rect, where the plot takes it as a zoom.
  user::Wheel(plot, plot->axisRect()->rect().center(), 3);
  EXPECT_LT(first->Chart().VisibleRange().size(), main_range.size());
  EXPECT_EQ(w.MainChart().VisibleRange(), main_range);
  EXPECT_EQ(second->Chart().VisibleRange(), main_range);

  // Channel 9 is looked up by its item data, and its text is used to pick it the way a person
  // would.
  const QString other = second->ChannelChooser(0)->itemText(second->ChannelChooser(0)->findData(9));
  ChooseInBox(second->ChannelChooser(0), other);
  EXPECT_EQ(second->Chart().Channels(), std::vector<int>{9});
  EXPECT_EQ(RowValues(second->Chart()), ColumnOf(w.window.Session().Store(), 9));
  EXPECT_TRUE(second->windowTitle().contains(other)) << second->windowTitle().toStdString();
  EXPECT_EQ(first->Chart().Channels(), std::vector<int>{3});
  // Choosing a channel in a chart window leaves the main window's charted channels as they were.
  EXPECT_EQ(w.window.ChartedChannels(), std::vector<int>{3});

  // Closing the main window closes the chart windows with it.
  user::CloseWindow(w.window);
  // findChildren searches recursively here, so the wait ends only when no ChartWindow is left
  // anywhere under the main window.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.window.findChildren<ChartWindow*>().isEmpty(); }, 2000));
}

}  // namespace
}  // namespace zk5
