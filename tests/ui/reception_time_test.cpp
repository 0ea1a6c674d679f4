// Reception times in the window: the time box beside the record counter, the
// SatNOGS export command, the CSV table with times and the chart's time axis.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <fstream>

#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/bottom_row.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr std::int64_t kFirstTime = 1'797'123'723'456;  // 2026-12-13T01:02:03.456Z

// Three records; the second one's housekeeping frame has no timestamp.
std::string PartlyTimedCapture(const TempDir& dir) {
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 3, .experiments_per_housekeeping = 1});
  std::string bytes;
  for (std::size_t i = 0; i < capture.frames.size(); ++i) {
    if (i != 2) AppendKissTimestamp(kFirstTime + 60'000 * static_cast<std::int64_t>(i), bytes);
    bytes += KissFrame(capture.frames[i]);
  }
  return dir.Write("timed.kss", bytes);
}

class TimedWindow {
 public:
  TimedWindow() {
    window.SetFileChooser([this](CaptureKind) { return QStringList{QString::fromStdString(next_file)}; });
    user::ShowForInput(window);
  }
  void Open(const char* command, const std::string& path) {
    next_file = path;
    window.findChild<QAction*>(command)->trigger();
  }
  QLineEdit* Box(const char* name) const { return window.findChild<QLineEdit*>(name); }
  QLineEdit* TimeBox() const { return Box("TextTime"); }
  HistoryChart& Chart() const { return *window.findChild<HistoryChart*>(); }
  QCustomPlot* Plot() const { return Chart().Plot(); }
  void ShowRecord(int record) { window.findChild<QScrollBar*>("HScroll1")->setValue(record); }

  // The chart's context menu, once it has opened.
  QMenu* OpenedMenu() const {
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                          2000);
    return menu;
  }
  void ChooseInMenu(QMenu* menu, QAction* action) {
    user::Click(menu, {}, menu->actionGeometry(action).center());
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  }

  TempDir dir;
  std::string next_file;
  MainWindow window;
};

TEST(ReceptionTimeWindow, TimeBoxShowsTheRecordsTimeAndHidesWithoutOne) {
  TimedWindow w;
  w.Open("MnuOpenKissfile", PartlyTimedCapture(w.dir));
  const QLineEdit* status = w.Box("Text4");
  const QLineEdit* counter = w.Box("Text2");
  struct Step {
    int record;
    QString time;  // empty: no time box
  };
  const Step steps[] = {{1, "2026-12-13 01:02:03.456Z"}, {2, ""}, {3, "2026-12-13 01:06:03.456Z"}, {2, ""}};
  for (const Step& step : steps) {
    w.ShowRecord(step.record);
    EXPECT_EQ(w.TimeBox()->isVisible(), !step.time.isEmpty()) << step.record;
    if (step.time.isEmpty()) {
      EXPECT_EQ(status->geometry(), kStatusLineGeometry) << step.record;
      continue;
    }
    EXPECT_EQ(w.TimeBox()->text(), step.time);
    // Between the status line and the counter, on the row, its whole text in view.
    EXPECT_EQ(w.TimeBox()->y(), kRecordCounterGeometry.y());
    EXPECT_EQ(w.TimeBox()->geometry().right() + 1 + kBottomRowGap, counter->x());
    EXPECT_EQ(status->geometry().right() + 1 + kBottomRowGap, w.TimeBox()->x());
    EXPECT_LE(w.TimeBox()->fontMetrics().horizontalAdvance(step.time), w.TimeBox()->width() - kLineEditTextPadding);
    EXPECT_GE(status->width(), 300);  // room for a path
  }

  // A hex-text load resets the store: no time of the earlier load shows.
  w.ShowRecord(1);
  ASSERT_TRUE(w.TimeBox()->isVisible());
  const GeneratedCapture text = GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 3});
  w.Open("MenuFileOpen", w.dir.Write("pass.txt", text.file_bytes));
  for (const int record : {1, 2, 3}) {
    w.ShowRecord(record);
    EXPECT_FALSE(w.TimeBox()->isVisible()) << record;
  }
  EXPECT_EQ(status->geometry(), kStatusLineGeometry);
}

TEST(ReceptionTimeWindow, SatnogsExportOpensThroughTheFileMenu) {
  TimedWindow w;
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 0});
  auto line = [&](const char* time, std::size_t frame) {
    return std::string(time) + "|" + HexTextLine(capture.frames[frame], false) + "\n";
  };
  const std::string path =
      w.dir.Write("99999-1-week.csv", line("2026-12-13 01:05:00", 1) + line("2026-12-13 01:00:00", 0) +
                                          line("2026-12-13 01:00:09", 0) + "garbage\n");
  w.Open("MnuOpenSatnogs", path);
  ASSERT_EQ(w.window.Session().Store().RecordCount(), 2);
  EXPECT_EQ(w.Box("Text2")->text(), "#1 / 2");
  EXPECT_EQ(w.TimeBox()->text(), "2026-12-13 01:00:00.000Z");
  EXPECT_EQ(w.Box("Text4")->toolTip().toStdString(), path + ": 1 duplicate dropped, 1 malformed line skipped");
}

TEST(ReceptionTimeWindow, CsvWithTimesIsWrittenBesideThePlainTable) {
  TimedWindow w;
  const std::string capture = PartlyTimedCapture(w.dir);
  w.Open("MnuOpenKissfile", capture);
  w.window.findChild<QAction*>("WriteCSVFile")->trigger();
  w.window.findChild<QAction*>("WriteCSVFileWithTimes")->trigger();
  EXPECT_EQ(w.Box("Text4")->toolTip().toStdString(), w.dir.PathOf("timed_times.csv") + " has been written");

  auto lines = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> read;
    for (std::string line; std::getline(file, line);) read.push_back(line);
    return read;
  };
  const std::vector<std::string> plain = lines(w.dir.PathOf("timed.csv"));
  const std::vector<std::string> timed = lines(w.dir.PathOf("timed_times.csv"));
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(timed.size(), 4u);
  const std::string first_fields[] = {"time (UTC);", "2026-12-13T01:02:03.456Z;", ";", "2026-12-13T01:06:03.456Z;"};
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(timed[i], first_fields[i] + plain[i]) << i;
}

// Keys of the chart's rows, in row order.
std::vector<double> RowKeys(const HistoryChart& chart) {
  std::vector<double> keys;
  for (int row = 1; row <= chart.RowCount(); ++row) keys.push_back(chart.RowKey(row));
  return keys;
}

TEST(ReceptionTimeWindow, RightClickOnTheChartSwitchesToATimeAxisAndBack) {
  TimedWindow w;
  // Without times the menu offers no time axis.
  const GeneratedCapture plain = GenerateCapture({.housekeeping_frames = 3});
  w.Open("MnuOpenKissfile", w.dir.Write("plain.kss", plain.file_bytes));
  user::RightClick(w.Plot());
  QMenu* menu = w.OpenedMenu();
  ASSERT_NE(menu, nullptr);
  QAction* time_axis = w.Chart().TimeAxisAction();
  EXPECT_EQ(time_axis->text(), "Time axis (UTC)");
  EXPECT_FALSE(time_axis->isEnabled());
  menu->close();

  w.Open("MnuOpenKissfile", PartlyTimedCapture(w.dir));
  EXPECT_EQ(RowKeys(w.Chart()), (std::vector<double>{1, 2, 3}));  // record numbers by default
  for (const bool bars : {true, false}) {
    if (!bars) w.window.findChild<QCheckBox*>("Check2")->click();
    user::RightClick(w.Plot());
    menu = w.OpenedMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(time_axis->isEnabled());
    w.ChooseInMenu(menu, time_axis);
    EXPECT_TRUE(w.Chart().ShowsTimeAxis());
    EXPECT_EQ(w.Chart().ShowsBars(), bars);
    // Record 2 has no time and is left out; x is in seconds since 1970.
    EXPECT_EQ(RowKeys(w.Chart()), (std::vector<double>{kFirstTime / 1000.0, (kFirstTime + 240'000) / 1000.0}));
    EXPECT_NE(dynamic_cast<QCPAxisTickerDateTime*>(w.Plot()->xAxis->ticker().data()), nullptr);

    user::RightClick(w.Plot());
    menu = w.OpenedMenu();
    ASSERT_NE(menu, nullptr);
    w.ChooseInMenu(menu, time_axis);
    EXPECT_FALSE(w.Chart().ShowsTimeAxis());
    EXPECT_EQ(RowKeys(w.Chart()), (std::vector<double>{1, 2, 3}));
  }
}

// On the time axis as on the record axis, no label is drawn under the mode
// check box "B" at the end of the axis, wherever the view is panned to.
TEST(ReceptionTimeWindow, TimeLabelsKeepClearOfTheModeCheck) {
  TimedWindow w;
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 300, .first_reception_ms = kFirstTime, .reception_step_ms = 20'000});
  w.Open("MnuOpenKissfile", w.dir.Write("timed.kss", capture.file_bytes));
  user::RightClick(w.Plot());
  QMenu* menu = w.OpenedMenu();
  ASSERT_NE(menu, nullptr);
  w.ChooseInMenu(menu, w.Chart().TimeAxisAction());
  ASSERT_TRUE(w.Chart().ShowsTimeAxis());

  const QWidget* check = w.window.findChild<QCheckBox*>("Check2");
  const QRect covered(w.Plot()->mapFromParent(check->pos()), check->size());
  user::Click(w.Plot());  // the chart takes the focus
  int views = 0;
  for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left,
                            Qt::Key_Left, Qt::Key_Left, Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Left, Qt::Key_Left}) {
    user::Key(w.window, key);
    const QImage picture = w.Plot()->toPixmap().toImage();
    const QColor background = picture.pixelColor(0, 0);
    const QRect under_check = covered & picture.rect();
    int ink = 0;
    for (int y = under_check.top(); y <= under_check.bottom(); ++y) {
      for (int x = under_check.left(); x <= under_check.right(); ++x) ink += picture.pixelColor(x, y) != background;
    }
    EXPECT_EQ(ink, 0) << "view " << views << ": " << w.Plot()->xAxis->range().lower << " .. "
                      << w.Plot()->xAxis->range().upper;
    ++views;
  }
}

TEST(ReceptionTimeWindow, ChartMenuOpensFromTheKeyboard) {
  TimedWindow w;
  w.Open("MnuOpenKissfile", PartlyTimedCapture(w.dir));
  w.window.activateWindow();
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    user::Click(w.Plot());  // the chart takes the focus
    ASSERT_TRUE(w.Plot()->hasFocus());
    user::Key(w.window, key, modifiers);
    QMenu* menu = w.OpenedMenu();
    ASSERT_NE(menu, nullptr) << QKeySequence(key | modifiers).toString().toStdString();
    EXPECT_TRUE(menu->actions().contains(w.Chart().TimeAxisAction()));
    menu->close();
  }
}

}  // namespace
}  // namespace zk5
