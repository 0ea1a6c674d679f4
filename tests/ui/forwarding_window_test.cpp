// Forwarding from the window: the dialog that keeps the SIDS settings in
// conf.ini, and a live run forwarding to a server the test plays.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <optional>

#include "core/reception_time.h"
#include "export/frame_queue.h"
#include "input/configuration_file.h"
#include "input/kiss_writer.h"
#include "tests/app/http_server_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"
#include "ui/forwarding_dialog.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::HttpAnswer;
using fixtures::HttpServer;
using fixtures::TempDir;

// A complete set of station settings, fit to forward with, that the tests below compare against.
const SidsSettings kStation{"https://db.example.org/api/telemetry/", "99999", "DK0XY", "8.95564E", "49.73145N"};

// The problem label names one problem at a time: a missing field comes before a badly written one.
// For example, with the callsign set and a longitude without its letter, the label still asks for
// the missing latitude.
TEST(ForwardingDialog, SavesForwardingOnlyWithSettingsFitToForwardWith) {
  ForwardingDialog dialog({false, {kStation.url, "99999", "", "", ""}}, nullptr);
  auto* forward = dialog.findChild<QCheckBox*>("SidsForward");
  auto* save = dialog.findChild<QPushButton*>("SidsSave");
  auto* problem = dialog.findChild<QLabel*>("SidsProblem");
  EXPECT_TRUE(save->isEnabled()) << "forwarding off needs no settings";

  forward->setChecked(true);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(problem->text(), "CALLSIGN is missing");
  // The spaces around the callsign are dropped, since the Choice at the end equals kStation.
  dialog.findChild<QLineEdit*>("SidsCallsign")->setText(" DK0XY ");
  dialog.findChild<QLineEdit*>("SidsLongitude")->setText("8.95564");
  EXPECT_EQ(problem->text(), "LATITUDE is missing");
  dialog.findChild<QLineEdit*>("SidsLatitude")->setText("49.73145N");
  EXPECT_EQ(problem->text(), "LONGITUDE must look like 8.95564E");
  EXPECT_FALSE(save->isEnabled());
  dialog.findChild<QLineEdit*>("SidsLongitude")->setText("8.95564E");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(problem->text(), "");
  EXPECT_EQ(dialog.Choice(), (ForwardingChoice{true, kStation}));
}

TEST(ForwardingWindow, TheChoiceGoesToConfIniKeepingEveryOtherLine) {
  TempDir dir;
  dir.Write("conf.ini", "# snapshots\nIMAGE_PATH=/snaps/\ncallsign = OLD\n");
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  ForwardingChoice offered;
  // Stands in for the dialog: it records the choice the window offers and answers with forwarding
  // switched on with kStation.
  window.SetForwardingChooser([&](const ForwardingChoice& current) {
    offered = current;
    return std::optional<ForwardingChoice>({true, kStation});
  });
  window.findChild<QAction*>("MnuForwarding")->trigger();
  // The offered callsign comes from the lowercase "callsign = OLD" line. Forwarding is offered as
  // off because conf.ini had no line switching it on.
  EXPECT_EQ(offered.settings.callsign, "OLD");
  EXPECT_FALSE(offered.forward);
  const std::vector<ConfigurationSetting> conf = ReadConfigurationFile(dir.PathOf("conf.ini"));
  EXPECT_EQ(ForwardingChoiceFrom(conf), (ForwardingChoice{true, kStation}));
  // The unrelated IMAGE_PATH line keeps its value after the settings are written.
  EXPECT_EQ(LastValueOf(conf, "IMAGE_PATH"), "/snaps/");
  EXPECT_EQ(window.findChild<QLineEdit*>("Text4")->toolTip(), "Forwarding settings saved in conf.ini");
}

// The window of a station whose conf.ini holds `station` with FORWARD =
// yes, connected to a TNC the test plays; the queue in the test's folder, on
// a small disk of its own when asked for.
class ForwardingStation {
 public:
  // Writes conf.ini with forwarding on and a capture path, listens as a TNC on a free local port,
  // and connects the window to it through the TNC chooser. It then waits up to 10 s for the
  // connection.
  explicit ForwardingStation(const SidsSettings& station, bool small_disk = false) {
    // The 64 KiB disk is mounted on the data folder before XDG_DATA_HOME is pointed at it, so the
    // window's queue is stored on that small disk.
    if (small_disk) disk.emplace(dir.PathOf("data"), 64 * 1024);
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.PathOf("data")));
    std::vector<ConfigurationSetting> conf = ConfigurationOf(ForwardingChoice{true, station});
    conf.push_back({"CAPTURE_PATH", dir.PathOf("captures")});
    dir.Write("conf.ini", "");
    EXPECT_TRUE(WriteConfigurationSettings(dir.PathOf("conf.ini"), conf));
    EXPECT_TRUE(tnc_.listen(QHostAddress::LocalHost));
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    // The address the window proposes is ignored; the chooser answers with a default address
    // carrying the test server's port.
    window->SetTncChooser([&](const TncAddress&, const QString&) {
      TncAddress address;
      address.port = tnc_.serverPort();
      return std::optional<TncAddress>(address);
    });
    window->findChild<QAction*>("MnuConnectTnc")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tnc_.hasPendingConnections(); }, 10'000));
    // The socket the test writes its capture bytes into, playing the TNC's side of the link.
    peer = tnc_.nextPendingConnection();
  }
  // The window is disconnected before the members are destroyed, so its run ends while the TNC
  // server still exists.
  ~ForwardingStation() { window->findChild<QAction*>("MnuDisconnectTnc")->trigger(); }

  // The start of the status line while connected, built from the server's actual port.
  QString Connected() const { return QString("Connected to 127.0.0.1:%1").arg(tnc_.serverPort()); }
  QString Status() const { return window->findChild<QLineEdit*>("Text4")->toolTip(); }

  TempDir dir;
  std::optional<peers::SmallTmpfs> disk;
  std::unique_ptr<MainWindow> window;
  QTcpSocket* peer = nullptr;

 private:
  QTcpServer tnc_;
};

TEST(ForwardingWindow, SettingsUnfitToForwardWithAreSaidAndNothingIsSent) {
  HttpServer server({HttpAnswer{201}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  // The latitude has no hemisphere letter, so the settings are unfit and the status line says so
  // after the record has come in.
  station.latitude = "49.7";
  ForwardingStation w(station);
  w.peer->write(QByteArray::fromStdString(GenerateCapture({.housekeeping_frames = 1}).file_bytes));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->Session().Store().RecordCount() == 1; }, 10'000));
  EXPECT_EQ(w.Status(), w.Connected() + " (not forwarded: LATITUDE must look like 49.73145N in conf.ini)");
  // The short wait gives a post the chance to arrive, so that the empty request list means nothing
  // was sent.
  QTest::qWait(100);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(ForwardingWindow, LiveRunForwardsEveryFrameAndTheStatusLineSaysHowItGoes) {
  // The first answer refuses and the next ones accept, so one frame has to be sent a second time.
  HttpServer server({HttpAnswer{500}, HttpAnswer{201}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  ForwardingStation w(station);
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .seed = 12});
  w.peer->write(QByteArray::fromStdString(capture.file_bytes));

  // The first post is refused: the frame stays queued and goes again. The
  // error is said until a frame is delivered.
  const QString connected = w.Connected() + "; ";
  auto* status = w.window->findChild<QLineEdit*>("Text4");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Four frames are queued and none forwarded while the error from the refused post is
        // shown.
        return status->toolTip() == connected +
                                        "forwarded 0, queued 4, last error: HTTP 500: "
                                        "{\"error\":\"refused\"}";
      },
      10'000))
      << status->toolTip().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->toolTip() == connected + "forwarded 4, queued 0"; }, 10'000))
      << status->toolTip().toStdString();
  // Collects the "frame" form field of every request in the order the server received them.
  QStringList posted;
  for (const fixtures::HttpRequest& request : server.Requests())
    posted << QUrlQuery(QString::fromUtf8(request.body)).queryItemValue("frame");
  // The refused post carried frame 0, so it appears twice: once here, and again as the first of
  // the frames delivered afterwards.
  QStringList expected{QString::fromStdString(UpperHex(capture.frames[0].data(), capture.frames[0].size()))};
  for (const auto& frame : capture.frames) expected << QString::fromStdString(UpperHex(frame.data(), frame.size()));
  EXPECT_EQ(posted, expected);
}

// The live-state box counts the frames down as the server takes them, and
// its tooltip drops the last error once a frame has been taken after it.
TEST(ForwardingWindow, TheLiveStateBoxCountsTheFramesDownAsTheServerTakesThem) {
  HttpServer server({HttpAnswer{500}, HttpAnswer{201}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  QStringList shown;  // outlives the window, whose disconnect at the end still writes the box
  ForwardingStation w(station);
  auto* live_state = w.window->findChild<QLineEdit*>("TextLive");
  // Connected after the window exists, so every text the box shows from now on is recorded in
  // shown.
  QObject::connect(live_state, &QLineEdit::textChanged, [&](const QString& text) { shown << text; });
  w.peer->write(QByteArray::fromStdString(GenerateCapture({.housekeeping_frames = 2, .seed = 16}).file_bytes));

  const QString failed = w.Connected() + "; forwarded 0, queued 4, last error: HTTP 500: {\"error\":\"refused\"}";
  ASSERT_TRUE(QTest::qWaitFor([&] { return live_state->toolTip() == failed; }, 10'000))
      << live_state->toolTip().toStdString();
  // The box's own text leaves out the address and the error that its tooltip carries.
  EXPECT_EQ(live_state->text(), "connected; forwarded 0, queued 4");
  ASSERT_TRUE(QTest::qWaitFor([&] { return live_state->text() == "connected; forwarded 4, queued 0"; }, 10'000))
      << live_state->text().toStdString();
  EXPECT_EQ(live_state->toolTip(), w.Connected() + "; forwarded 4, queued 0");
  const QStringList counted_down{"connected; forwarded 1, queued 3", "connected; forwarded 2, queued 2",
                                 "connected; forwarded 3, queued 1", "connected; forwarded 4, queued 0"};
  // Only the last four entries are compared. They show the count going down one frame at a time,
  // not jumping from 4 to 0.
  EXPECT_EQ(shown.mid(shown.size() - 4), counted_down) << shown.join(" | ").toStdString();
}

// The queue counts every frame as it arrives, while the first post is still
// out, and counts down as the server takes them.
TEST(ForwardingWindow, TheStatusLineCountsTheQueuedFramesAsTheyArrive) {
  // The first answer is held back, so the status must reach "queued 4" within 3000 ms while that
  // first post is still out.
  HttpServer server({HttpAnswer{201, 4000}, HttpAnswer{201}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  ForwardingStation w(station);
  w.peer->write(QByteArray::fromStdString(GenerateCapture({.housekeeping_frames = 2, .seed = 14}).file_bytes));
  const QString connected = w.Connected() + "; ";
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Status() == connected + "forwarded 0, queued 4"; }, 3'000))
      << w.Status().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Status() == connected + "forwarded 4, queued 0"; }, 10'000))
      << w.Status().toStdString();
}

// A queue on a full disk: the status line says how many frames wait in memory
// and why, and when the run ends how many were lost.
TEST(ForwardingWindow, TheStatusLineSaysFramesTheQueueCannotStore) {
  HttpServer server({HttpAnswer{500}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  ForwardingStation w(station, true);
  // The test is skipped, not failed, where a tmpfs cannot be mounted.
  if (!w.disk->Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  // The disk is filled before any frame arrives, so the queue cannot write a single one.
  w.disk->Fill();
  w.peer->write(QByteArray::fromStdString(GenerateCapture({.housekeeping_frames = 1, .seed = 15}).file_bytes));
  const QString connected = w.Connected() + "; ";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // One housekeeping frame gives two queued frames here, both held in memory because the
        // disk is full.
        return w.Status() == connected +
                                 "forwarded 0, queued 2, 2 not stored: No space left on device, last error: HTTP 500: "
                                 "{\"error\":\"refused\"}";
      },
      10'000))
      << w.Status().toStdString();
  // Disconnecting ends the run, and the status line then counts the frames that were lost.
  w.window->findChild<QAction*>("MnuDisconnectTnc")->trigger();
  EXPECT_EQ(w.Status(), "Disconnected; 2 frames neither forwarded nor stored (No space left on device)");
}

}  // namespace
}  // namespace zk5

namespace zk5 {
namespace {

// A station that forwards files to `server`, its queue in `dir`/data and
// live runs not forwarded; false when conf.ini could not be written.
bool ForwardFilesTo(const HttpServer& server, TempDir& dir) {
  // The queue folder is set through XDG_DATA_HOME before any window is made, so that the window's
  // queue is created under dir.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.PathOf("data")));
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  dir.Write("conf.ini", "");
  // Forwarding is written as off, so live runs send nothing, while file forwarding still uses the
  // station's settings.
  return WriteConfigurationSettings(dir.PathOf("conf.ini"), ConfigurationOf(ForwardingChoice{false, station}));
}

// "Forward Frames of This File": the satellite's frames of the timestamped
// capture loaded last reach the server in order, each with its own time;
// frames without a time are counted, not sent.
TEST(ForwardingWindow, FramesOfTheLoadedCaptureAreForwardedWithTheirTimes) {
  HttpServer server({fixtures::HttpAnswer{201}});
  TempDir dir;
  ASSERT_TRUE(ForwardFilesTo(server, dir));

  const GeneratedCapture pass =
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 2, .experiments_per_housekeeping = 1});
  constexpr std::int64_t kTime = 1'797'123'723'456;
  std::string bytes;
  for (std::size_t f = 0; f < pass.frames.size(); ++f) {
    // Each frame's time is kTime plus 1000 times its index, so frame 2 gets kTime + 2000. Frame 1
    // is written with no time at all.
    if (f != 1) AppendKissTimestamp(kTime + static_cast<std::int64_t>(f) * 1000, bytes);  // frame 1 has none
    bytes += KissFrame(pass.frames[f]);
  }
  const std::string capture = dir.Write("timed.kss", bytes);
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  window.SetFileChooser([&](CaptureKind) { return QStringList{QString::fromStdString(capture)}; });
  window.LoadCaptureFiles(CaptureKind::kKiss);
  window.findChild<QAction*>("MnuForwardFile")->trigger();

  // Only three requests come, because the frame without a time is left out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 3; }, 10'000));
  // The indexes of the frames that carry a time, in the order they should reach the server.
  const std::size_t sent_frames[] = {0, 2, 3};
  for (std::size_t r = 0; r < 3; ++r) {
    const QUrlQuery form(QString::fromUtf8(server.Requests()[r].body));
    const std::vector<std::uint8_t>& frame = pass.frames[sent_frames[r]];
    EXPECT_EQ(form.queryItemValue("frame", QUrl::FullyDecoded).toStdString(), UpperHex(frame.data(), frame.size()))
        << r;
    EXPECT_EQ(form.queryItemValue("timestamp", QUrl::FullyDecoded).toStdString(),
              FormatUtcTime(kTime + static_cast<std::int64_t>(sent_frames[r]) * 1000))
        << r;
  }
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return window.findChild<QLineEdit*>("Text4")->toolTip() ==
               "forwarded 3, queued 0, 1 frames without a reception time not forwarded";
      },
      10'000))
      << window.findChild<QLineEdit*>("Text4")->toolTip().toStdString();
}

// The frames without a time that the status line counts are those of the
// file being forwarded, not of the files forwarded before it.
TEST(ForwardingWindow, FramesWithoutATimeAreCountedForTheFileForwarded) {
  HttpServer server({fixtures::HttpAnswer{201}});
  TempDir dir;
  ASSERT_TRUE(ForwardFilesTo(server, dir));
  const std::vector<std::vector<std::uint8_t>> frames = GenerateCapture({.housekeeping_frames = 2}).frames;
  std::string partly_timed;
  std::string timed;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    // Frame 0 of the partly timed file has no time, while every frame of the timed file has one.
    if (f != 0) AppendKissTimestamp(1'797'123'723'456, partly_timed);
    partly_timed += KissFrame(frames[f]);
    AppendKissTimestamp(1'797'123'723'456, timed);
    timed += KissFrame(frames[f]);
  }
  // The chooser captures chosen by reference, so setting it again below makes the next load open
  // timed.kss.
  QString chosen = QString::fromStdString(dir.Write("partly_timed.kss", partly_timed));
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  user::ShowForInput(window);
  window.SetFileChooser([&](CaptureKind) { return QStringList{chosen}; });
  auto* live_menu = window.findChild<QMenu*>("MnuLive");
  auto* forward_file = window.findChild<QAction*>("MnuForwardFile");
  auto* status = window.findChild<QLineEdit*>("Text4");

  window.LoadCaptureFiles(CaptureKind::kKiss);
  // The command is reached through the menu opened with Key_L, as a person would choose it.
  ASSERT_TRUE(user::ChooseMenuCommand(window, Qt::Key_L, live_menu, forward_file));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return status->text() == "forwarded 3, queued 0, 1 frames without a reception time not forwarded"; },
      10'000))
      << status->text().toStdString();

  chosen = QString::fromStdString(dir.Write("timed.kss", timed));
  window.LoadCaptureFiles(CaptureKind::kKiss);
  ASSERT_TRUE(user::ChooseMenuCommand(window, Qt::Key_L, live_menu, forward_file));
  // The forwarded total runs on from 3 to 7, while the count of frames without a time drops out
  // because the timed file has none.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == "forwarded 7, queued 0"; }, 10'000))
      << status->text().toStdString();
}

// Forwarding the frames of a file: the status line shows how far a long one
// has come; a queue on a full disk is said, and so is the room coming back.
TEST(ForwardingWindow, ForwardingAFileShowsItsProgressAndAQueueThatCannotBeWritten) {
  TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("data"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  // Two slow acceptances followed by a refusal, so forwarding stops partway through the file.
  HttpServer server({HttpAnswer{201, 400}, HttpAnswer{201, 400}, HttpAnswer{500}});
  ASSERT_TRUE(ForwardFilesTo(server, dir));
  std::string bytes;
  for (const auto& frame : GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 1}).frames) {
    AppendKissTimestamp(1'797'123'723'456, bytes);
    bytes += KissFrame(frame);
  }
  const std::string capture = dir.Write("timed.kss", bytes);
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  window.SetFileChooser([&](CaptureKind) { return QStringList{QString::fromStdString(capture)}; });
  window.LoadCaptureFiles(CaptureKind::kKiss);
  // The disk is filled after the capture has loaded, so that only the queue's writes find no room.
  disk.Fill();
  window.findChild<QAction*>("MnuForwardFile")->trigger();

  auto* status = window.findChild<QLineEdit*>("Text4");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Two of the file's four frames were taken, which gives the "50 %" shown; the other two
        // wait in memory.
        return status->toolTip() ==
               "forwarded 2, queued 2, 2 not stored: No space left on device, last error: HTTP 500: "
               "{\"error\":\"refused\"}, 50 % of this file forwarded";
      },
      10'000))
      << status->toolTip().toStdString();
  // Once room comes back, the "not stored" part leaves the status line while the error and the
  // progress stay.
  disk.Free();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return status->toolTip() ==
               "forwarded 2, queued 2, last error: HTTP 500: {\"error\":\"refused\"}, 50 % of this file forwarded";
      },
      10'000))
      << status->toolTip().toStdString();
}

}  // namespace
}  // namespace zk5
