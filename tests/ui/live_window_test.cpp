// The window connected to a TNC: a loopback server in the test plays the TNC.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "export/csv_table.h"
#include "export/number_format.h"
#include "input/configuration_file.h"
#include "input/kiss_reader.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tests/ui/event_gaps.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"
#include "ui/chart_window.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"
#include "ui/record_plot.h"
#include "ui/xy_plot_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

std::string PassBytes(int records, std::uint32_t seed) {
  return GenerateCapture({.kind = CaptureKind::kKiss,
                          .housekeeping_frames = records,
                          .experiments_per_housekeeping = 1,
                          .seed = seed})
      .file_bytes;
}

// How many records a chunk of the store's memory holds.
int RecordsPerChunk() {
  RecordStore store;
  store.AppendRecord(FrameBytes(), kUnknownTime);
  const std::size_t one_chunk = store.MemoryBytes();
  while (store.MemoryBytes() == one_chunk) store.AppendRecord(FrameBytes(), kUnknownTime);
  return store.RecordCount() - 1;
}

class LiveWindow {
 public:
  // With `derived_ini`, the program folder holds that derived.ini.
  explicit LiveWindow(const std::string& derived_ini = "") {
    EXPECT_TRUE(tnc_.listen(QHostAddress::LocalHost));
    dir.Write("conf.ini", "# station\nCAPTURE_PATH=" + dir.PathOf("captures") + "\n");
    if (!derived_ini.empty()) dir.Write("derived.ini", derived_ini);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    window->SetTncChooser([this](const TncAddress& last, const QString& folder) {
      offered = last;
      offered_folder = folder;
      TncAddress address;
      address.port = tnc_.serverPort();
      return std::optional<TncAddress>(address);
    });
    where = QString("127.0.0.1:%1").arg(tnc_.serverPort());
  }

  void Connect() {
    Action("MnuConnectTnc")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status().startsWith("Connected to " + where); }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tnc_.hasPendingConnections(); }));
    peer_ = tnc_.nextPendingConnection();
  }
  void TncSends(const std::string& bytes) {
    peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    peer_->flush();
  }
  void TncRestarts() {
    peer_->disconnectFromHost();
    EXPECT_TRUE(WaitForStatus(where + ": connection closed by the TNC, retrying in 1 s"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tnc_.hasPendingConnections(); }, 5000));
    peer_ = tnc_.nextPendingConnection();
    EXPECT_TRUE(WaitForStatus("Connected to " + where));
  }

  // The TNC has seen the window end the link.
  bool WaitForHangUp() {
    return QTest::qWaitFor([&] { return peer_->state() == QAbstractSocket::UnconnectedState; }, 10'000);
  }

  // The run's recording holds `bytes`, once its writer has put them there.
  bool WaitForRecordingOf(const std::string& bytes) {
    return QTest::qWaitFor(
        [&] {
          QFile recording(QString::fromStdString(window->Session().InputPath()));
          return recording.open(QIODevice::ReadOnly) && recording.readAll().contains(QByteArray::fromStdString(bytes));
        },
        10'000);
  }

  // A command of the Live menu, chosen as a person does: Alt+L opens the
  // menu, a click on the command chooses it.
  void ChooseInLiveMenu(const char* command) {
    user::Key(*window, Qt::Key_L, Qt::AltModifier);
    QMenu* menu = window->findChild<QMenu*>("MnuLive");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    user::Click(menu, {}, menu->actionGeometry(Action(command)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
  }

  bool WaitForStatus(const QString& text) {
    return QTest::qWaitFor([&] { return Status() == text; }, 10'000);
  }
  // A pass of tens of thousands of records takes a while to decode in a
  // build with ThreadSanitizer.
  bool WaitForCounter(const QString& text) {
    return QTest::qWaitFor([&] { return Counter() == text; }, 60'000);
  }
  QString Status() const { return window->findChild<QLineEdit*>("Text4")->toolTip(); }
  QString Counter() const { return window->findChild<QLineEdit*>("Text2")->text(); }
  QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
  QScrollBar* Navigation() const { return window->findChild<QScrollBar*>("HScroll1"); }

  TempDir dir;
  std::unique_ptr<MainWindow> window;
  QString where;
  TncAddress offered;
  QString offered_folder;

 private:
  QTcpServer tnc_;
  QTcpSocket* peer_ = nullptr;
};

TEST(LiveWindow, ShowsRecordsAsTheyArriveAndFollowsTheNewestOnlyWhenTheUserIsThere) {
  LiveWindow w;
  w.Connect();
  EXPECT_FALSE(w.Action("MnuOpenKissfile")->isEnabled());
  EXPECT_FALSE(w.Action("MenuFileOpen")->isEnabled());
  EXPECT_FALSE(w.Action("MnuConnectTnc")->isEnabled());

  w.TncSends(PassBytes(5, 1));
  ASSERT_TRUE(w.WaitForCounter("#5 / 5"));
  EXPECT_EQ(w.window->findChild<HistoryChart*>()->RowCount(), 5);

  w.Navigation()->setValue(2);  // the user looks back: new records leave the view alone
  w.TncSends(PassBytes(3, 2));
  ASSERT_TRUE(w.WaitForCounter("#2 / 8"));
  EXPECT_EQ(w.window->findChild<HistoryChart*>()->RowCount(), 8);

  w.Navigation()->setValue(8);  // back on the newest: the view follows again
  w.TncSends(PassBytes(1, 3));
  ASSERT_TRUE(w.WaitForCounter("#9 / 9"));

  // Exports work on what has arrived and go beside the run's recording.
  w.Action("WriteCSVFile")->trigger();
  EXPECT_TRUE(w.Status().startsWith(QString::fromStdString(w.dir.PathOf("captures/zabrelk5_"))))
      << w.Status().toStdString();
  EXPECT_TRUE(w.Status().endsWith(".csv has been written")) << w.Status().toStdString();

  w.Action("MnuDisconnectTnc")->trigger();
  EXPECT_EQ(w.Status(), "Disconnected");
  EXPECT_TRUE(w.Action("MnuOpenKissfile")->isEnabled());
  EXPECT_TRUE(w.Action("MnuConnectTnc")->isEnabled());
  EXPECT_EQ(w.window->Session().Store().RecordCount(), 9);
}

// A command of the main chart's menu, chosen with a right click on the chart
// and a click on the command.
void ChooseInChartMenu(MainWindow& window, const char* command) {
  user::ShowForInput(window);
  user::RightClick(window.findChild<QWidget*>("Frame1")->findChild<HistoryChart*>()->Plot());
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000));
  user::Click(menu, {}, menu->actionGeometry(menu->findChild<QAction*>(command)).center());
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
}

// The records where both channels have a value.
std::vector<int> RecordsWithBoth(const RecordStore& store, int x, int y) {
  AnalysisChannels channels;
  std::vector<int> records;
  for (int record = 1; record <= store.RecordCount(); ++record) {
    const TelemetryRecord values = store.RecordAt(record);
    if (channels.ValueOf(x, values) && channels.ValueOf(y, values)) records.push_back(record);
  }
  return records;
}

// Chart windows and the X-Y plot take in each record as it arrives; a chart
// window the user zoomed keeps its view, an unzoomed one spans every record.
TEST(LiveWindow, OpenChartWindowsAndTheXyPlotFollowArrivingRecords) {
  LiveWindow w;
  w.Connect();
  w.TncSends(PassBytes(5, 1));
  ASSERT_TRUE(w.WaitForCounter("#5 / 5"));
  ChooseInChartMenu(*w.window, "MnuChartWindow");
  ChooseInChartMenu(*w.window, "MnuChartWindow");
  ChooseInChartMenu(*w.window, "MnuXyPlot");
  const QList<ChartWindow*> charts = w.window->findChildren<ChartWindow*>();
  auto* xy = w.window->findChild<XyPlotWindow*>();
  ASSERT_EQ(charts.size(), 2);
  ASSERT_NE(xy, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(charts[0]));
  EXPECT_EQ(charts[0]->Chart().RowCount(), 5);
  const int x = xy->XChooser()->currentData().toInt();
  const int y = xy->YChooser()->currentData().toInt();
  EXPECT_EQ(xy->Plot().Scatter().Points().records, RecordsWithBoth(w.window->Session().Store(), x, y));

  RecordPlot* zoomed_plot = charts[0]->Chart().Plot();
  user::Wheel(zoomed_plot, zoomed_plot->axisRect()->rect().center(), 1);
  const QCPRange zoomed = charts[0]->Chart().VisibleRange();
  w.TncSends(PassBytes(3, 2));
  ASSERT_TRUE(w.WaitForCounter("#8 / 8"));
  EXPECT_EQ(charts[0]->Chart().RowCount(), 8);
  EXPECT_EQ(charts[0]->Chart().VisibleRange(), zoomed);
  EXPECT_EQ(charts[1]->Chart().RowCount(), 8);
  EXPECT_EQ(charts[1]->Chart().VisibleRange(), RecordNumberExtent(8).whole);
  const std::vector<int> with_both = RecordsWithBoth(w.window->Session().Store(), x, y);
  EXPECT_EQ(xy->Plot().Scatter().Points().records, with_both);
  EXPECT_GT(with_both.back(), 5);
}

// A derived channel of a channel of the experiment frames, charted while
// records arrive: each record's value is worked out once the record is
// complete, and the newest one's again when its experiment frame comes.
TEST(LiveWindow, ADerivedChannelChartedLiveHasEveryRecordsValue) {
  constexpr char kDerived[] = "tfsc twice = 2 * {TFSC_ZpXp_T}\n";
  LiveWindow w(kDerived);
  w.Connect();
  w.TncSends(PassBytes(5, 1));
  ASSERT_TRUE(w.WaitForCounter("#5 / 5"));
  w.window->SelectChannel(AnalysisChannels::kFirstDerived);
  // A frame at a time: each record is charted before its experiment frame comes.
  const std::string more = PassBytes(3, 2);
  for (std::size_t start = more.find('\xC0'), end; start != std::string::npos; start = end) {
    end = more.find('\xC0', start + 1);
    if (end == std::string::npos) break;
    if (end == start + 1) continue;  // the end of one frame, the start of the next
    w.TncSends(more.substr(start, end - start + 1));
    QTest::qWait(50);
  }
  ASSERT_TRUE(w.WaitForCounter("#8 / 8"));

  std::vector<std::string> problems;
  AnalysisChannels apart(DerivedChannels::Parse(kDerived, problems));
  const RecordStore& store = w.window->Session().Store();
  const HistoryChart& chart = *w.window->findChild<HistoryChart*>();
  ASSERT_EQ(chart.RowCount(), 8);
  for (int r = 1; r <= 8; ++r)
    EXPECT_EQ(chart.RowValue(r), apart.ValueOf(AnalysisChannels::kFirstDerived, store.RecordAt(r))) << "record " << r;
}

// A link that has brought no record yet shows none, and nothing of the load
// before it.
TEST(LiveWindow, ALinkWithoutRecordsSaysSoAndLeavesNothingOfTheLoadBefore) {
  LiveWindow w;
  const std::string pass = w.dir.Write("pass.kss", PassBytes(20, 1));
  w.window->OpenCaptureFiles({QString::fromStdString(pass)});
  ASSERT_EQ(w.Counter(), "#1 / 20");
  const RecordPlot* plot = w.window->findChild<HistoryChart*>()->Plot();
  ASSERT_NE(plot->yAxis->range(), QCPRange(0, 1));
  w.Connect();
  EXPECT_EQ(w.Counter(), "no records");
  EXPECT_EQ(w.window->findChild<QLineEdit*>(ControlName("Text1", 1))->text(), "");
  EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 1));
  w.TncSends(PassBytes(2, 2));
  EXPECT_TRUE(w.WaitForCounter("#2 / 2"));
}

TEST(LiveWindow, RecordsEveryFrameAndRemembersTheTnc) {
  LiveWindow w;
  w.Connect();
  EXPECT_EQ(w.offered.port, 8001);  // the default before any choice
  EXPECT_EQ(w.offered_folder.toStdString(), w.dir.PathOf("captures"));
  w.TncSends(PassBytes(4, 5));
  ASSERT_TRUE(w.WaitForCounter("#4 / 4"));
  w.Action("MnuDisconnectTnc")->trigger();

  std::vector<std::string> recordings;
  for (const auto& entry : std::filesystem::directory_iterator(w.dir.PathOf("captures"))) {
    recordings.push_back(entry.path().string());
  }
  ASSERT_EQ(recordings.size(), 1u);
  EXPECT_TRUE(std::filesystem::path(recordings[0]).filename().string().starts_with("zabrelk5_"));
  RecordStore reloaded;
  QuietLoadListener quiet;
  std::vector<char> buffer;
  ASSERT_TRUE(ReadKissCapture(recordings[0], reloaded, quiet, buffer));
  fixtures::ExpectSameRecords(reloaded, w.window->Session().Store());

  const auto settings = ReadConfigurationFile(w.dir.PathOf("conf.ini"));
  EXPECT_EQ(LastValueOf(settings, "TNC_PORT"), w.where.section(':', 1).toStdString());
  EXPECT_EQ(LastValueOf(settings, "TNC_LINK"), "TCP");
  EXPECT_EQ(LastValueOf(settings, "CAPTURE_PATH"), w.dir.PathOf("captures"));  // the other lines stay
}

TEST(LiveWindow, ATncRestartNeedsNoClickAndAFrameItCutOffIsDropped) {
  LiveWindow w;
  w.Connect();
  const std::string pass = PassBytes(2, 7);
  w.TncSends(pass.substr(0, pass.size() - 40));  // the last frame is cut off by the restart
  ASSERT_TRUE(w.WaitForCounter("#2 / 2"));
  w.TncRestarts();
  w.TncSends(PassBytes(3, 8));
  ASSERT_TRUE(w.WaitForCounter("#5 / 5"));
  EXPECT_EQ(w.window->KissFrameLog().Lengths().size(), 2u + 1u + 6u);  // the cut frame is not among them
}

// The live-state box beside the status line shows the link as it is, whatever
// message the status line shows meanwhile; its tooltip has the whole text.
TEST(LiveWindow, TheLiveStateBoxShowsTheLinkWhateverTheStatusLineSays) {
  LiveWindow w;
  user::ShowForInput(*w.window);
  auto* live_state = w.window->findChild<QLineEdit*>("TextLive");
  QStringList shown;
  QObject::connect(live_state, &QLineEdit::textChanged, [&](const QString& text) { shown << text; });
  EXPECT_FALSE(live_state->isVisible());

  w.Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return live_state->text() == "connected"; }, 10'000));
  EXPECT_EQ(shown, QStringList({"connecting", "connected"}));
  EXPECT_TRUE(live_state->isVisible());
  EXPECT_EQ(live_state->toolTip(), "Connected to " + w.where);
  const QRect status_line = w.window->findChild<QLineEdit*>("Text4")->geometry();
  EXPECT_LT(status_line.right(), live_state->geometry().left());
  EXPECT_LT(live_state->geometry().right(), w.window->findChild<QLineEdit*>("Text2")->geometry().left());

  w.TncSends(PassBytes(2, 21));
  ASSERT_TRUE(w.WaitForCounter("#2 / 2"));
  EXPECT_LT(live_state->geometry().right(), w.window->findChild<QLineEdit*>("TextTime")->geometry().left());
  user::Key(*w.window, Qt::Key_T, Qt::ControlModifier);  // Write TLM File
  EXPECT_TRUE(w.Status().endsWith("has been written")) << w.Status().toStdString();
  EXPECT_EQ(live_state->text(), "connected");

  w.TncRestarts();
  EXPECT_TRUE(shown.contains("retrying in 1 s")) << shown.join(" | ").toStdString();
  EXPECT_EQ(live_state->text(), "connected");
  w.ChooseInLiveMenu("MnuDisconnectTnc");
  EXPECT_EQ(live_state->text(), "disconnected");
  EXPECT_EQ(live_state->toolTip(), "Disconnected");
}

// A TNC that refuses the link: the box counts the pause before the next try.
TEST(LiveWindow, TheLiveStateBoxSaysWhenTheNextTryComes) {
  LiveWindow w;
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  w.window->SetTncChooser([port](const TncAddress&, const QString&) {
    TncAddress address;
    address.port = port;
    return std::optional<TncAddress>(address);
  });
  user::ShowForInput(*w.window);
  w.ChooseInLiveMenu("MnuConnectTnc");
  auto* live_state = w.window->findChild<QLineEdit*>("TextLive");
  EXPECT_TRUE(QTest::qWaitFor([&] { return live_state->text() == "retrying in 1 s"; }, 10'000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return live_state->text() == "retrying in 2 s"; }, 10'000));
  EXPECT_EQ(live_state->toolTip(), QString("127.0.0.1:%1: connection refused, retrying in 2 s").arg(port));
}

TEST(LiveWindow, UnwritableCaptureFolderIsSaidAndTheRunGoesOn) {
  LiveWindow w;
  w.dir.Write("captures", "a file where the folder should be");
  w.Connect();
  EXPECT_TRUE(w.Status().startsWith("Connected to " + w.where + " (not recorded: "));
  w.TncSends(PassBytes(2, 9));
  EXPECT_TRUE(w.WaitForCounter("#2 / 2"));
}

// The recording of the run, the one file in the capture folder.
std::string RunRecording(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("zabrelk5_")) return entry.path().string();
  }
  return "<none>";
}

// The run's recording once the recording's thread has made it, which may be
// after the window has shown the frames.
std::string AwaitRunRecording(const std::string& folder) {
  std::string path;
  QTest::qWaitFor([&] { return (path = RunRecording(folder)) != "<none>"; }, 10'000);
  return path;
}

TEST(LiveWindow, FullCaptureDiskIsSaidAtOnceAndTheRecordingGoesOnWhenSpaceComesBack) {
  LiveWindow w;
  peers::SmallTmpfs disk(w.dir.PathOf("captures"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  std::ofstream(disk.PathOf("filler"), std::ios::binary) << std::string(128 * 1024, 'F');
  w.Connect();
  w.TncSends(PassBytes(5, 14));
  ASSERT_TRUE(w.WaitForCounter("#5 / 5"));
  const QString recording = QString::fromStdString(AwaitRunRecording(w.dir.PathOf("captures")));
  EXPECT_TRUE(w.WaitForStatus("Connected to " + w.where + " (recording to " + recording +
                              " held up (No space left on device): frames wait in memory)"))
      << w.Status().toStdString();

  std::filesystem::remove(disk.PathOf("filler"));
  EXPECT_TRUE(w.WaitForStatus("Connected to " + w.where + " (recording to " + recording + " goes on, no frame lost)"))
      << w.Status().toStdString();
  w.Action("MnuDisconnectTnc")->trigger();
  EXPECT_EQ(w.Status(), "Disconnected");
  RecordStore reloaded;
  QuietLoadListener quiet;
  std::vector<char> buffer;
  ASSERT_TRUE(ReadKissCapture(recording.toStdString(), reloaded, quiet, buffer));
  fixtures::ExpectSameRecords(reloaded, w.window->Session().Store());
}

// A run that receives nothing leaves no recording; the first frame makes it.
TEST(LiveWindow, AConnectThatReceivesNothingLeavesNoRecording) {
  LiveWindow w;
  user::ShowForInput(*w.window);
  w.Connect();
  w.ChooseInLiveMenu("MnuDisconnectTnc");
  ASSERT_TRUE(w.WaitForStatus("Disconnected"));
  EXPECT_EQ(RunRecording(w.dir.PathOf("captures")), "<none>");

  w.Connect();
  EXPECT_EQ(RunRecording(w.dir.PathOf("captures")), "<none>");
  const std::string pass = PassBytes(1, 22);
  w.TncSends(pass);
  EXPECT_TRUE(w.WaitForRecordingOf(pass.substr(pass.size() - 40)));
  EXPECT_EQ(RunRecording(w.dir.PathOf("captures")), w.window->Session().InputPath());
}

TEST(LiveWindow, EndOfARunSaysWhatWasNotRecorded) {
  LiveWindow w;
  w.Connect();
  std::string empty_frames;
  for (int i = 0; i < 1000; ++i) empty_frames += std::string("\xC0\x00\xC0", 3);
  w.TncSends(empty_frames + PassBytes(2, 15));
  ASSERT_TRUE(w.WaitForCounter("#2 / 2"));
  w.Action("MnuDisconnectTnc")->trigger();
  EXPECT_EQ(w.Status(), "Disconnected (1000 frames too short for AX.25 not recorded)");
}

// The table is written from the store on a helper thread, so nothing may
// change the store meanwhile: an experiment frame for the newest record that
// arrives during the export is decoded only once the table is written.
TEST(LiveWindow, FramesArrivingDuringACsvExportWaitUntilTheTableIsWritten) {
  LiveWindow w;
  w.Connect();
  w.TncSends(PassBytes(30'000, 12));
  ASSERT_TRUE(w.WaitForCounter("#30000 / 30000"));
  const RecordStore& store = w.window->Session().Store();
  const double tfsc_before = store.ValueAt(30'000, 70);

  const GeneratedCapture other = GenerateCapture({.kind = CaptureKind::kKiss, .seed = 13});
  QTimer::singleShot(0, [&] { w.TncSends(KissFrame(other.frames[1])); });
  w.Action("WriteCSVFile")->trigger();
  const QString status = w.Status();
  ASSERT_TRUE(status.endsWith(".csv has been written")) << status.toStdString();
  QFile csv(status.left(status.size() - QString(" has been written").size()));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  ASSERT_EQ(lines.size(), 1 + 30'000 + 1);  // the last line end leaves an empty piece
  EXPECT_EQ(lines[30'000].split(';')[70].toStdString(), FormatFixed2(tfsc_before, LocaleDecimalSeparator()));

  ASSERT_TRUE(QTest::qWaitFor([&] { return store.ValueAt(30'000, 70) != tfsc_before; }, 5000));
}

// Whatever the user does while the CSV table is written, nothing writes the
// store the export's thread reads: frames the TNC sends meanwhile are
// decoded only once the table is written. Each case acts at the export's
// first event pass, after the window has received (and recorded) an
// experiment frame for the newest record and a new record's frame.
TEST(LiveWindowExport, NothingWritesTheStoreWhileTheTableIsWritten) {
  // Two full chunks of the store: the record that arrives during the export
  // would take a third and move the list of chunks under the export's thread.
  const int kRecords = 2 * RecordsPerChunk();
  struct Case {
    const char* what;
    std::function<void(LiveWindow&)> act;
    bool table_written;
    bool run_goes_on;
  };
  const Case cases[] = {
      {"Disconnect", [](LiveWindow& w) { w.ChooseInLiveMenu("MnuDisconnectTnc"); }, true, false},
      {"closing the window", [](LiveWindow& w) { user::CloseWindow(*w.window); }, false, true},
      {"Disconnect and a new load",
       [](LiveWindow& w) {
         w.ChooseInLiveMenu("MnuDisconnectTnc");
         user::Key(*w.window, Qt::Key_O, Qt::ControlModifier);
       },
       true, false},
      {"Disconnect and a new Connect",
       [](LiveWindow& w) {
         w.ChooseInLiveMenu("MnuDisconnectTnc");
         user::Key(*w.window, Qt::Key_L, Qt::ControlModifier);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LiveWindow w;
    user::ShowForInput(*w.window);
    w.Connect();
    w.TncSends(PassBytes(kRecords, 14));
    ASSERT_TRUE(w.WaitForCounter(QString("#%1 / %1").arg(kRecords)));
    w.window->SetFileChooser([](CaptureKind) -> QStringList {
      ADD_FAILURE() << "a load started during the export";
      return {};
    });
    int connects = 0;
    w.window->SetTncChooser([&](const TncAddress&, const QString&) {
      ++connects;
      return std::optional<TncAddress>();
    });
    const RecordStore& store = w.window->Session().Store();
    const double tfsc_before = store.ValueAt(kRecords, 70);

    const GeneratedCapture other = GenerateCapture({.kind = CaptureKind::kKiss, .seed = 15});
    const std::string new_record = KissFrame(other.frames[0]);
    bool acted = false;
    int count_during = 0;
    double tfsc_during = 0;
    QTimer event_pass;  // times out at every event pass
    event_pass.setInterval(0);
    QObject::connect(&event_pass, &QTimer::timeout, [&] {
      if (w.Action("WriteCSVFile")->isEnabled()) return;  // no export runs yet
      event_pass.stop();
      w.TncSends(KissFrame(other.frames[1]) + new_record);
      ASSERT_TRUE(w.WaitForRecordingOf(new_record));
      c.act(w);
      count_during = store.RecordCount();
      tfsc_during = store.ValueAt(kRecords, 70);
      acted = true;
    });
    event_pass.start();
    user::Key(*w.window, Qt::Key_S, Qt::ControlModifier);

    ASSERT_TRUE(acted);
    EXPECT_EQ(count_during, kRecords);
    EXPECT_EQ(tfsc_during, tfsc_before);
    EXPECT_EQ(store.RecordCount(), kRecords + 1);  // decoded once the table is written
    EXPECT_NE(store.ValueAt(kRecords, 70), tfsc_before);
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(w.window->isVisible(), c.table_written);  // closing the window stops the export
    EXPECT_EQ(w.Action("MnuDisconnectTnc")->isEnabled(), c.run_goes_on);
    if (!c.run_goes_on) {
      EXPECT_TRUE(w.WaitForHangUp());
    }
    // Closing stops the export, unless its thread was done by then (a slow
    // sanitized build): whether the table is there is not this test's point.
    if (!c.table_written) continue;
    const std::string csv = CsvExportPath(w.window->Session().InputPath(), TimeColumn::kWithout);
    ASSERT_TRUE(std::filesystem::exists(csv));
    QFile table(QString::fromStdString(csv));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = table.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1 + kRecords + 1);
    EXPECT_EQ(lines[kRecords].split(';')[70].toStdString(), FormatFixed2(tfsc_before, LocaleDecimalSeparator()));
  }
}

// A TNC in a process of its own that sends a capture as fast as the link takes it.
TEST(LiveWindow, StaysResponsiveWhileAFloodOfFramesArrives) {
  LiveWindow w;
  const std::string flood = w.dir.Write("flood.kss", PassBytes(20'000, 11));
  QTcpServer probe;  // a free port, let go for socat to take
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  QProcess tnc;
  tnc.start("socat", {"-u", "OPEN:" + QString::fromStdString(flood),
                      QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
  ASSERT_TRUE(tnc.waitForStarted());
  w.window->SetTncChooser([port](const TncAddress&, const QString&) {
    TncAddress address;
    address.port = port;
    return std::optional<TncAddress>(address);
  });

  EventGapWatch gaps;
  w.Action("MnuConnectTnc")->trigger();
  ASSERT_TRUE(w.WaitForCounter("#20000 / 20000"));
  EXPECT_LT(gaps.LongestGapMs(), 200) << "ms without an event pass";
  RecordProperty("longest_gap_ms", static_cast<int>(gaps.LongestGapMs()));
  tnc.waitForFinished();
}

}  // namespace
}  // namespace zk5
