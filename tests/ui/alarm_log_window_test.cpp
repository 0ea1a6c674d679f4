// The window's alarm log: the changes of a load and of a live run, the count
// of unacknowledged alarms in the bottom row, and the log's dialog with its
// Acknowledge commands, used as a person does.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "archive/archive.h"
#include "core/frame_kind.h"
#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/bottom_row.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

}  // namespace
}  // namespace zk5

// Rows print as text when they differ.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace zk5 {
namespace {

const QColor kYellowLimit(255, 230, 120);
const QColor kRedLimit(255, 150, 150);
constexpr char kLimits[] = "packet counter = yellow_high 5, red_high 8, persist 3\n";
const std::int64_t kFirstTime = *UtcMilliseconds(2026, 12, 13, 1, 0, 0);

// The packet counter of records 1, 2, ...: a level counts only after three
// records in a row at it, and a run broken by another level starts over.
const std::vector<int> kCounters = {1, 6, 7, 9, 6, 6, 6, 9, 10, 2, 9, 9, 12, 3, 3, 4, 9, 9, 9};

// The log's rows as the dialog shows them: time, record, channel, from -> to, value.
using Row = std::vector<QString>;
// Worked out by hand from kCounters and kLimits, record n received n - 1
// seconds after kFirstTime; the newest first.
const std::vector<Row> kExpectedRows = {
    {"2026-12-13 01:00:18.000Z", "19", "packet counter", "within -> red", "9"},
    {"2026-12-13 01:00:15.000Z", "16", "packet counter", "red -> within", "4"},
    {"2026-12-13 01:00:12.000Z", "13", "packet counter", "yellow -> red", "12"},
    {"2026-12-13 01:00:06.000Z", "7", "packet counter", "within -> yellow", "6"},
};

// Housekeeping frame `serial` (a byte of a channel without limits, so that
// the archive keeps frames of equal counters apart), its packet counter
// reading `counter`, its other information bytes 0.
std::vector<std::uint8_t> CounterHousekeeping(int serial, int counter) {
  std::vector<std::uint8_t> frame = SatelliteHeader(0);
  frame.resize(kHousekeepingFrameBytes, 0);
  frame[18] = static_cast<std::uint8_t>(counter & 0xFF);  // positions 19 and 20, little-endian
  frame[19] = static_cast<std::uint8_t>(counter >> 8);
  frame[kHousekeepingFrameBytes - 1] = static_cast<std::uint8_t>(serial);
  return frame;
}

// KISS frames of records `first` to `last` (1 first) of kCounters, each
// with its time.
std::string CounterRecords(int first, int last) {
  std::string bytes;
  for (int r = first; r <= last; ++r) {
    AppendKissTimestamp(kFirstTime + (r - 1) * 1000, bytes);
    bytes += KissFrame(CounterHousekeeping(r, kCounters[static_cast<std::size_t>(r - 1)]));
  }
  return bytes;
}

class AlarmWindow {
 public:
  explicit AlarmWindow(const std::string& more_conf_ini = "") {
    dir.Write("limits.ini", kLimits);
    dir.Write("conf.ini", "CAPTURE_PATH=" + dir.PathOf("captures") + "\n" + more_conf_ini);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    user::ShowForInput(*window);
  }

  void Load(const std::string& name, const std::string& bytes) {
    const std::string path = dir.Write(name, bytes);
    window->SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window->LoadCaptureFiles(CaptureKind::kKiss);
  }

  QLineEdit* Count() const { return window->findChild<QLineEdit*>("TextAlarms"); }
  QColor CountColour() const { return Count()->palette().color(QPalette::Base); }
  QDialog* Dialog() const { return window->findChild<QDialog*>("AlarmLog"); }
  QTableView* Table() const { return Dialog()->findChild<QTableView*>("AlarmTable"); }

  // Ctrl+Shift+A, as File > "Alarm Log..." offers it.
  QDialog* OpenLog() {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    user::Key(*window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dialog() != nullptr && Dialog()->isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitForWindowActive(Dialog()));
    return Dialog();
  }

  std::vector<Row> Rows() const {
    const QAbstractItemModel& model = *Table()->model();
    std::vector<Row> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
      Row row;
      for (int c = 0; c < model.columnCount(); ++c) row.push_back(model.index(r, c).data().toString());
      rows.push_back(row);
    }
    return rows;
  }
  bool Bold(int row) const { return Table()->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold(); }
  QColor RowColour(int row) const { return Table()->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(); }

  TempDir dir;
  std::unique_ptr<MainWindow> window;
};

TEST(AlarmLogWindow, ALoadLogsItsChangesNewestFirstAndAcknowledgeClearsTheCount) {
  AlarmWindow w;
  EXPECT_FALSE(w.Count()->isVisible());
  w.Load("pass.kss", CounterRecords(1, static_cast<int>(kCounters.size())));

  EXPECT_TRUE(w.Count()->isVisible());
  EXPECT_EQ(w.Count()->text(), "4 alarms");
  EXPECT_EQ(w.CountColour(), kRedLimit);  // the worst level among them
  EXPECT_TRUE(w.Count()->toolTip().contains("click opens the alarm log"));

  user::Click(w.Count());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Dialog() != nullptr && w.Dialog()->isVisible(); }, 2000));
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.Dialog()));
  EXPECT_EQ(w.Rows(), kExpectedRows);
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(w.Bold(row)) << row;
  EXPECT_EQ(w.RowColour(0), kRedLimit);
  EXPECT_EQ(w.RowColour(3), kYellowLimit);

  user::Key(*w.Dialog(), Qt::Key_K, Qt::ControlModifier);  // the button's shortcut clicks it a moment later
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Count()->isVisible(); }, 2000));
  EXPECT_EQ(w.Count()->text(), "");
  EXPECT_EQ(w.Rows(), kExpectedRows);  // still there, no longer standing out
  for (int row = 0; row < 4; ++row) EXPECT_FALSE(w.Bold(row)) << row;

  // A new load replaces the log.
  w.Load("short.kss", CounterRecords(1, 7));
  EXPECT_EQ(w.Rows(), (std::vector<Row>{kExpectedRows[3]}));
  EXPECT_EQ(w.Count()->text(), "1 alarm");
  EXPECT_EQ(w.CountColour(), kYellowLimit);
}

TEST(AlarmLogWindow, TheSelectedRowsAloneCanBeAcknowledged) {
  AlarmWindow w;
  w.Load("pass.kss", CounterRecords(1, static_cast<int>(kCounters.size())));
  QDialog* dialog = w.OpenLog();
  ASSERT_NE(dialog, nullptr);
  QPushButton* selected = dialog->findChild<QPushButton*>("AcknowledgeSelectedAlarms");
  EXPECT_FALSE(selected->isEnabled());

  // The two changes to red: a click on one, a Ctrl+click on the other.
  QTableView* table = w.Table();
  user::Click(table->viewport(), {}, table->visualRect(table->model()->index(0, 2)).center());
  user::Click(table->viewport(), Qt::ControlModifier, table->visualRect(table->model()->index(2, 2)).center());
  ASSERT_TRUE(selected->isEnabled());
  user::Click(selected);

  EXPECT_EQ(w.Count()->text(), "2 alarms");
  EXPECT_EQ(w.CountColour(), kYellowLimit);
  EXPECT_FALSE(w.Bold(0));
  EXPECT_TRUE(w.Bold(1));
  EXPECT_FALSE(w.Bold(2));
  EXPECT_TRUE(w.Bold(3));

  user::Click(dialog->findChild<QPushButton*>("AcknowledgeAlarms"));
  EXPECT_FALSE(w.Count()->isVisible());
}

// Passes read from the archive (on a reading thread) are decided as a load
// of files is.
TEST(AlarmLogWindow, TheArchivesWholeMissionIsLoggedAsAFileLoadIs) {
  AlarmWindow w("ARCHIVE_LOADS=yes\n");  // into station.zk5 beside conf.ini
  w.Load("pass.kss", CounterRecords(1, static_cast<int>(kCounters.size())));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        ArchiveError error;
        std::vector<Pass> passes;
        const std::unique_ptr<Archive> archive =
            Archive::Open(w.dir.PathOf("station.zk5"), error, ArchiveOpening::kExisting);
        return archive && !archive->Passes(passes) && !passes.empty();
      },
      20'000));
  w.OpenLog();
  user::Key(*w.Dialog(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Count()->isVisible(); }, 2000));

  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  user::Key(*w.window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);               // Archive > Whole Mission
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Count()->text() == "4 alarms"; }, 20'000));  // a new log
  EXPECT_EQ(w.Rows(), kExpectedRows);
}

// The TNC is a loopback server of the test's own.
class LiveAlarmWindow : public AlarmWindow {
 public:
  LiveAlarmWindow() {
    EXPECT_TRUE(tnc_.listen(QHostAddress::LocalHost));
    window->SetTncChooser([this](const TncAddress&, const QString&) {
      TncAddress address;
      address.port = tnc_.serverPort();
      return std::optional<TncAddress>(address);
    });
  }
  void Connect() {
    window->findChild<QAction*>("MnuConnectTnc")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tnc_.hasPendingConnections(); }, 10'000));
    peer_ = tnc_.nextPendingConnection();
  }
  void Send(int first, int last) {
    const std::string bytes = CounterRecords(first, last);
    peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    peer_->flush();
    const QString counter = QString("#%1 / %1").arg(last);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QLineEdit*>("Text2")->text() == counter; }, 10'000));
  }
  // The rows without their times, which a live run takes from the moment a
  // record arrives.
  std::vector<Row> RowsBesideTimes() const {
    std::vector<Row> rows = Rows();
    for (Row& row : rows) {
      EXPECT_FALSE(row.front().isEmpty());
      row.erase(row.begin());
    }
    return rows;
  }
  static std::vector<Row> OldestBesideTimes(std::size_t count) {
    std::vector<Row> rows(kExpectedRows.end() - static_cast<std::ptrdiff_t>(count), kExpectedRows.end());
    for (Row& row : rows) row.erase(row.begin());
    return rows;
  }

 private:
  QTcpServer tnc_;
  QTcpSocket* peer_ = nullptr;
};

// A record's alarms are decided once it is complete: when the next record
// begins, or when the run ends.
TEST(AlarmLogWindow, ALiveRunRaisesAlarmsAsRecordsBecomeCompleteWhileTheLogIsOpen) {
  LiveAlarmWindow w;
  w.Load("earlier.kss", CounterRecords(1, 7));
  ASSERT_EQ(w.Count()->text(), "1 alarm");
  w.OpenLog();
  w.Connect();
  EXPECT_TRUE(w.Rows().empty());  // the run starts a log of its own
  EXPECT_FALSE(w.Count()->isVisible());

  w.Send(1, 7);
  EXPECT_TRUE(w.Rows().empty());  // record 7 may still change
  w.Send(8, 8);
  EXPECT_EQ(w.RowsBesideTimes(), w.OldestBesideTimes(1));
  EXPECT_EQ(w.Count()->text(), "1 alarm");

  // The count stands left of the live-state box and takes its room from the
  // status line.
  const QLineEdit* live = w.window->findChild<QLineEdit*>("TextLive");
  const QLineEdit* status = w.window->findChild<QLineEdit*>("Text4");
  ASSERT_TRUE(live->isVisible());
  EXPECT_EQ(w.Count()->geometry().right() + 1 + kBottomRowGap, live->x());
  EXPECT_EQ(status->geometry().right() + 1 + kBottomRowGap, w.Count()->x());

  w.Send(9, static_cast<int>(kCounters.size()));
  EXPECT_EQ(w.RowsBesideTimes(), w.OldestBesideTimes(3));
  EXPECT_EQ(w.CountColour(), kRedLimit);

  w.window->findChild<QAction*>("MnuDisconnectTnc")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Rows().size() == 4; }, 10'000));
  EXPECT_EQ(w.RowsBesideTimes(), w.OldestBesideTimes(4));
  EXPECT_EQ(w.Count()->text(), "4 alarms");
}

}  // namespace
}  // namespace zk5
