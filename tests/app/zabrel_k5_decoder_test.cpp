// Runs the real window program on its own X server (Xvfb) and uses it with
// the mouse and keyboard of xdotool, as a person would: whatever covers a
// control on the screen, or disables it, stops the click here too.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>

#include "tests/app/command_run.h"
#include "tests/app/direwolf_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 20'000) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (condition()) return true;
    QThread::msleep(20);
  }
  return condition();
}

// An X server of the test's own on the first free display, gone with the object.
class XServer {
 public:
  XServer() {
    // Xvfb writes the display number it chose to the descriptor -displayfd names.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start("sh", {"-c", "exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp"});
    EXPECT_TRUE(server_.waitForReadyRead(10'000));
    display_ = ":" + QString::fromLatin1(server_.readLine().trimmed());
  }
  ~XServer() {
    server_.terminate();
    server_.waitForFinished(5'000);
  }
  const QString& Display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

// The window program, copied into a folder of the test's own so that its
// conf.ini and snapshots stay there, and started on the X server.
class WindowProgram {
 public:
  WindowProgram(const XServer& x, const TempDir& dir, const std::string& more_settings = {},
                const QStringList& arguments = {})
      : display_(x.Display()) {
    std::filesystem::create_directories(dir.PathOf("program"));
    std::filesystem::create_directories(dir.PathOf("snaps"));
    std::filesystem::copy_file(ZABREL_K5_DECODER, dir.PathOf("program/zabrel-k5-decoder"));
    dir.Write("program/conf.ini", "IMAGE_PATH=" + dir.PathOf("snaps/") + "\n" + more_settings);
    // A converter that converts nothing and ends at once, so no message box comes up.
    std::filesystem::create_directories(dir.PathOf("bin"));
    dir.Write("bin/nconvert", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(dir.PathOf("bin/nconvert"), std::filesystem::perms::owner_all);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("LC_ALL", "C");
    environment.insert("PATH", QString::fromStdString(dir.PathOf("bin")) + ":" + environment.value("PATH"));
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QString::fromStdString(dir.PathOf("program/zabrel-k5-decoder")), arguments);
    EXPECT_TRUE(program_.waitForStarted());

    window_ = XdoTool({"search", "--sync", "--onlyvisible", "--name", "^Zabrel-K5 Telemetry Decoder$"}).trimmed();
    for (const QByteArray& line : XdoTool({"getwindowgeometry", "--shell", window_}).split('\n')) {
      const QList<QByteArray> pair = line.split('=');
      if (pair.size() != 2) continue;
      if (pair[0] == "X") origin_.setX(pair[1].toInt());
      if (pair[0] == "HEIGHT") height_ = pair[1].toInt();
      if (pair[0] == "Y") origin_.setY(pair[1].toInt());
    }
    Focus();
  }
  ~WindowProgram() {
    program_.terminate();
    program_.waitForFinished(5'000);
  }

  // A click at a point of the window's client area, which lies below the menu
  // bar and fills the window to its bottom edge (no window manager here).
  void ClickAt(QPoint client) {
    const QPoint screen = origin_ + QPoint(0, height_ - kClientHeight) + client;
    XdoTool({"mousemove", "--sync", QString::number(screen.x()), QString::number(screen.y())});
    XdoTool({"click", "1"});
  }
  // Gives the main window the keyboard; without a window manager nobody
  // does that when a dialog closes.
  void Focus() { XdoTool({"windowfocus", "--sync", window_}); }
  void Keys(const QString& keys) { XdoTool({"key", "--clearmodifiers", keys}); }
  bool IsShown(const QString& title) {
    return !XdoTool({"search", "--onlyvisible", "--name", title}).trimmed().isEmpty();
  }
  void Type(const QString& text) { XdoTool({"type", "--delay", "2", text}); }
  QByteArray XdoTool(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    EXPECT_TRUE(tool.waitForFinished(20'000)) << arguments.join(' ').toStdString();
    return tool.readAllStandardOutput();
  }

 private:
  static constexpr int kClientHeight = 696;
  QString display_;
  QProcess program_;
  QString window_;
  QPoint origin_;
  int height_ = 0;
};

// What zabrel-decode writes to standard output with these arguments, in the C locale.
QByteArray CommandOutput(const QStringList& arguments) { return fixtures::RunCommand(arguments).out; }

QByteArray Contents(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// pass.kss in the folder: a KISS capture of housekeeping frames, each with an experiment frame.
std::string WritePass(const TempDir& dir, int housekeeping_frames) {
  return dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss,
                                                .housekeeping_frames = housekeeping_frames,
                                                .experiments_per_housekeeping = 1})
                                   .file_bytes);
}

TEST(WindowProgram, IsUsedWithARealMouseAndKeyboard) {
  TempDir dir;
  const std::string capture = WritePass(dir, 5);
  XServer x;
  WindowProgram window(x, dir);

  // The TLM report of the record shown, as the command writes it for that record.
  const auto report_of = [&](int record) {
    return CommandOutput(
        {"--kiss", "--tlm", "-", "--record", QString::number(record), QString::fromStdString(capture)});
  };
  // A key typed while the window is still busy (a sanitized build starts
  // slowly) may be lost, as on any desktop: the report is asked for again.
  const auto window_report_shows = [&](int record) {
    const QByteArray expected = report_of(record);
    for (int attempt = 0; attempt < 5 && !expected.isEmpty(); ++attempt) {
      window.Focus();
      window.Keys("ctrl+t");
      if (WaitFor([&] { return Contents(dir.PathOf("pass.tlm")) == expected; }, 4'000)) return true;
    }
    return false;
  };

  // Open the capture through the menu's shortcut and the file dialog; the
  // first report tells that the load is done.
  window.Keys("ctrl+o");
  const QString dialog = window.XdoTool({"search", "--sync", "--onlyvisible", "--name", "^Open Kissfile$"}).trimmed();
  // Keys typed while a slow (sanitized) dialog is still settling may be lost,
  // as on any desktop: the name is typed again over what the box holds.
  bool chosen = false;
  for (int attempt = 0; attempt < 4 && !chosen; ++attempt) {
    window.XdoTool({"windowfocus", "--sync", dialog});
    window.Keys("ctrl+a");
    window.Type(QString::fromStdString(capture));
    window.Keys("Return");
    chosen = WaitFor([&] { return !window.IsShown("^Open Kissfile$"); }, 8'000);
  }
  ASSERT_TRUE(chosen);
  ASSERT_TRUE(window_report_shows(1));

  // Channel 3's option button on the first tab, then the scroll bar's right arrow.
  window.ClickAt({40, 168});
  window.ClickAt({705, 676});
  EXPECT_TRUE(window_report_shows(2));

  // The snapshot button: the picture shows channel 3's value box highlighted.
  window.ClickAt({24, 674});
  const std::string bmp = dir.PathOf("snaps/zabrelk5_pass.bmp");
  ASSERT_TRUE(WaitFor([&] { return QImage(QString::fromStdString(bmp)).width() == 721; }));
  const QImage picture(QString::fromStdString(bmp));
  EXPECT_EQ(picture.pixelColor(226, 168), QColor(255, 255, 192));  // channel 3's box, right of its text
  EXPECT_EQ(picture.pixelColor(226, 184), QColor(255, 255, 255));  // channel 4's, the row below
}

// A file manager's "Open with" runs the program with the capture's path.
TEST(WindowProgram, OpensTheCapturesGivenOnItsCommandLine) {
  TempDir dir;
  const std::string capture = WritePass(dir, 4);
  XServer x;
  WindowProgram window(x, dir, {}, {QString::fromStdString(capture)});
  const QByteArray expected = CommandOutput({"--kiss", "--csv", "-", QString::fromStdString(capture)});
  EXPECT_EQ(expected.count("\r\n"), 1 + 4);
  // Asked again while the window may still be loading.
  bool written = false;
  for (int attempt = 0; attempt < 5 && !written; ++attempt) {
    window.Focus();
    window.Keys("ctrl+s");
    written = WaitFor([&] { return Contents(dir.PathOf("pass.csv")) == expected; }, 4'000);
  }
  EXPECT_TRUE(written);
}

// The tab pages in a snapshot taken with Ctrl+Shift+S, once it is written. A
// key typed while the window is still loading may be lost: it is typed again.
QImage TabPagesOfSnapshot(WindowProgram& window, const std::string& bmp) {
  std::filesystem::remove(bmp);
  const auto written = [&] { return QImage(QString::fromStdString(bmp)).width() == 721; };
  for (int attempt = 0; attempt < 5 && !written(); ++attempt) {
    window.Keys("ctrl+shift+s");
    WaitFor(written, 4'000);
  }
  EXPECT_TRUE(written());
  return QImage(QString::fromStdString(bmp)).copy(8, 8, 705, 337);
}

// Ctrl+Tab and Ctrl+Shift+Tab as X sends them: the previous tab of the first
// is the last, the IV Curves tab.
TEST(WindowProgram, CtrlShiftTabShowsThePreviousTab) {
  TempDir dir;
  const std::string capture = WritePass(dir, 4);
  XServer x;
  WindowProgram window(x, dir, {}, {QString::fromStdString(capture)});
  const std::string bmp = dir.PathOf("snaps/zabrelk5_pass.bmp");
  // The first snapshot also tells that the window has loaded and takes keys.
  const QImage first_tab = TabPagesOfSnapshot(window, bmp);
  for (int step = 0; step < 4; ++step) window.Keys("ctrl+Tab");  // to the last of five tabs
  const QImage last_tab = TabPagesOfSnapshot(window, bmp);
  EXPECT_NE(last_tab, first_tab);
  window.Keys("ctrl+Tab");
  EXPECT_EQ(TabPagesOfSnapshot(window, bmp), first_tab);
  window.Keys("ctrl+shift+Tab");
  EXPECT_EQ(TabPagesOfSnapshot(window, bmp), last_tab);
}

// The window connected to direwolf, which demodulates a pass: every frame
// reaches the window's store as it arrives, and its recording.
TEST(WindowProgram, ConnectsToDirewolfAndDecodesThePassAsItArrives) {
  TempDir dir;
  const std::vector<fixtures::Frame> frames = fixtures::SatelliteFrames(8, 3);
  const QByteArray audio = fixtures::Audio(dir, frames, "pass");
  const quint16 port = fixtures::FreePort();
  XServer x;
  fixtures::Direwolf direwolf(dir, port);
  WindowProgram window(x, dir, "CAPTURE_PATH=" + dir.PathOf("captures") + "\nTNC_PORT=" + std::to_string(port) + "\n");

  // Live > Connect to TNC..., with the port conf.ini remembers.
  window.Keys("ctrl+l");
  const QString dialog = window.XdoTool({"search", "--sync", "--onlyvisible", "--name", "^Connect to TNC$"}).trimmed();
  bool connected = false;  // a key lost to a dialog still settling is typed again
  for (int attempt = 0; attempt < 4 && !connected; ++attempt) {
    window.XdoTool({"windowfocus", "--sync", dialog});
    window.Keys("Return");
    connected = WaitFor([&] { return std::filesystem::exists(dir.PathOf("captures")); }, 8'000);
  }
  ASSERT_TRUE(connected);
  std::string recording;  // made with the first frame
  direwolf.Play(audio, [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.PathOf("captures"))) recording = entry.path();
    return !recording.empty() && fixtures::RecordingHolds(recording, frames.size())();
  });

  // The window's table of what arrived is the table of its recording.
  window.Focus();
  window.Keys("ctrl+s");
  const std::string table = recording.substr(0, recording.rfind('.')) + ".csv";
  const QByteArray expected = CommandOutput({"--kiss", "--csv", "-", QString::fromStdString(recording)});
  EXPECT_EQ(expected.count("\r\n"), 1 + 8);
  EXPECT_TRUE(WaitFor([&] { return Contents(table) == expected; }));
}

}  // namespace
}  // namespace zk5
