#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <filesystem>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/main_window.h"
#include "ui/snapshot_files.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

TEST(SnapshotPaths, Table) {
  struct Case {
    const char* image_path;
    const char* input_path;
    const char* bmp;
    const char* png;               // as the status line names it
    const char* converter_output;  // as the converter writes it
  };
  // Names are the image folder joined directly to "zabrelk5_" and the input's file name, with no
  // separator added. A lowercase "kss" anywhere in the file name becomes "bmp" or "png", while
  // other names, such as "PASS.KSS" or ".txt", are kept as they are. The converter output is
  // always the file name's stem plus ".png". An empty input gives "zabrelk5_" alone.
  const Case cases[] = {
      {R"(C:\decoder\)", R"(D:\sat\pass_0412.kss)", R"(C:\decoder\zabrelk5_pass_0412.bmp)",
       R"(C:\decoder\zabrelk5_pass_0412.png)", R"(C:\decoder\zabrelk5_pass_0412.png)"},
      {R"(C:\decoder\)", R"(D:\sat\pass_0412.txt)", R"(C:\decoder\zabrelk5_pass_0412.txt)",
       R"(C:\decoder\zabrelk5_pass_0412.txt)", R"(C:\decoder\zabrelk5_pass_0412.png)"},
      {"/snaps/", "", "/snaps/zabrelk5_", "/snaps/zabrelk5_", "/snaps/zabrelk5_.png"},
      {"/snaps/", "/sat/kss_dump.kss", "/snaps/zabrelk5_bmp_dump.bmp", "/snaps/zabrelk5_png_dump.png",
       "/snaps/zabrelk5_bmp_dump.png"},
      {"/snaps/", "/sat/PASS.KSS", "/snaps/zabrelk5_PASS.KSS", "/snaps/zabrelk5_PASS.KSS", "/snaps/zabrelk5_PASS.png"},
      {"/snaps/", "/sat/pass0412", "/snaps/zabrelk5_pass0412", "/snaps/zabrelk5_pass0412",
       "/snaps/zabrelk5_pass0412.png"},
      {"/snaps", "/sat/pass.kss", "/snapszabrelk5_pass.bmp", "/snapszabrelk5_pass.png", "/snapszabrelk5_pass.png"},
      // The folder's own name is never rewritten, nor is a dot in it taken for an extension.
      {"/kss/bmp/", "/sat/pass.kss", "/kss/bmp/zabrelk5_pass.bmp", "/kss/bmp/zabrelk5_pass.png",
       "/kss/bmp/zabrelk5_pass.png"},
      {"/snaps.d/", "/sat/pass0412", "/snaps.d/zabrelk5_pass0412", "/snaps.d/zabrelk5_pass0412",
       "/snaps.d/zabrelk5_pass0412.png"},
  };
  for (const Case& test : cases) {
    const SnapshotPaths paths = SnapshotPathsFor(test.image_path, test.input_path);
    EXPECT_EQ(paths.bmp, test.bmp) << test.input_path;
    EXPECT_EQ(paths.png, test.png) << test.input_path;
    EXPECT_EQ(paths.converter_output, test.converter_output) << test.input_path;
  }
}

// Stand-ins for the converter: each writes its arguments, one per line, to
// the log named by $CONVERTER_LOG, then behaves as its name says. The PNG is
// written where the converter writes it: the BMP's name with ".png".
constexpr char kLogArguments[] = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$CONVERTER_LOG\"\n";
// The script takes the last argument, the BMP path, and creates an empty file with that path's
// last extension replaced by ".png".
constexpr char kConverts[] = "for a; do last=$a; done\n: > \"${last%.*}.png\"\n";
// The script fails with a non-zero status and writes no PNG.
constexpr char kFails[] = "exit 3\n";
// The script reports success but writes no PNG, so the expected "could not be converted" shows
// that the outcome rests on the file, not on the exit status alone.
constexpr char kWritesNothing[] = "exit 0\n";
// read blocks until a line arrives on standard input.
constexpr char kNeverEnds[] = "read line\n";  // its input stays open

// A window whose program folder is a temporary one, with a stand-in converter
// (when given) as the only program on PATH.
class SnapshotWindow {
 public:
  explicit SnapshotWindow(const char* converter_behaviour) {
    if (converter_behaviour != nullptr) {
      std::filesystem::create_directories(dir.PathOf("bin"));
      // The script runs under /bin/sh: the argument-logging loop comes first, then the chosen
      // behaviour.
      dir.Write("bin/nconvert", std::string("#!/bin/sh\n") + kLogArguments + converter_behaviour);
      // Owner read and execute rights are enough for the window to run the script.
      QFile::setPermissions(QString::fromStdString(dir.PathOf("bin/nconvert")), QFile::ReadOwner | QFile::ExeOwner);
    }
    saved_path_ = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir.PathOf("bin")));
    qputenv("CONVERTER_LOG", QByteArray::fromStdString(dir.PathOf("converter.log")));
    // The image folder's name holds a space and shell command-substitution text. The argument log
    // and the checks for a "pwned" file show whether it reaches the converter as one unexpanded
    // argument.
    dir.Write("conf.ini", "IMAGE_PATH=" + dir.PathOf("snaps dir $(touch pwned)/") + "\n");
    // The folder has to exist before the window can save into it.
    std::filesystem::create_directories(dir.PathOf("snaps dir $(touch pwned)"));
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    user::ShowForInput(*window);
  }
  ~SnapshotWindow() { qputenv("PATH", saved_path_); }

  void Load(const std::string& name) {
    const std::string path =
        dir.Write(name, GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 8}).file_bytes);
    // The file dialog is replaced so that, for any capture kind, it returns the file just written.
    window->SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window->LoadCaptureFiles(CaptureKind::kKiss);
  }
  void ClickSnapshotButton() { user::Click(window->findChild<QPushButton*>("Command1")); }
  // The status line can shorten its text to fit, while the tooltip keeps the whole message.
  QString Status() const { return window->findChild<QLineEdit*>("Text4")->toolTip(); }
  // Waits until the status line no longer shows `text`.
  std::string StatusAfter(const std::string& text, int timeout_ms = 10'000) const {
    (void)QTest::qWaitFor([&] { return Status().toStdString() != text; }, timeout_ms);
    return Status().toStdString();
  }
  std::string SnapDir() const { return dir.PathOf("snaps dir $(touch pwned)/"); }

  TempDir dir;
  std::unique_ptr<MainWindow> window;

 private:
  QByteArray saved_path_;
};

// A missing log gives an empty vector, and empty pieces are dropped, including the one after the
// final newline.
std::vector<std::string> LogLines(const std::string& path) {
  QFile file(QString::fromStdString(path));
  std::vector<std::string> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  }
  return lines;
}

TEST(SaveSnapshot, SavesTheWindowWithoutItsSnapshotControlsAndStartsTheConverter) {
  SnapshotWindow w(kConverts);
  w.Load("pass_0412.kss");
  w.ClickSnapshotButton();

  const std::string bmp = w.SnapDir() + "zabrelk5_pass_0412.bmp";
  // The first status is "<bmp> saved", and the wait ends when the converter's outcome replaces it.
  EXPECT_EQ(w.StatusAfter(bmp + " saved"), w.SnapDir() + "zabrelk5_pass_0412.png converted and saved");
  // The BMP path comes last, as a single argument with its space and "$(...)" intact.
  const std::vector<std::string> expected{"-out",    "png",    "-transpcolor", "240", "240", "240",
                                          "-colors", "256",    "-crop",        "1",   "1",   "718",
                                          "658",     "-quiet", "-D",           bmp};
  EXPECT_EQ(LogLines(w.dir.PathOf("converter.log")), expected);
  // The check covers both the current directory and the temporary folder.
  EXPECT_FALSE(QFile::exists("pwned"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(w.dir.PathOf("pwned"))));

  QImage picture(QString::fromStdString(bmp));
  ASSERT_EQ(picture.size(), QSize(721, 696));
  const QColor background(240, 240, 240);
  // Where the "S" button stands, the picture must be plain background, the same 240, 240, 240
  // passed as the transparent colour.
  for (int y = 664; y < 685; ++y) {
    for (int x = 8; x < 41; ++x) ASSERT_EQ(picture.pixelColor(x, y), background) << x << "," << y;  // no "S" button
  }
  int check2_pixels = 0;  // Check2 stands at 664, 280 of the chart frame at 8, 352
  // Check2's area must hold more than 10 non-background pixels, so only the snapshot controls are
  // left out of the picture.
  for (int y = 632; y < 649; ++y) {
    for (int x = 672; x < 697; ++x) check2_pixels += picture.pixelColor(x, y) != background;
  }
  EXPECT_GT(check2_pixels, 10);
  // Both controls are shown again after the save.
  EXPECT_TRUE(w.window->findChild<QPushButton*>("Command1")->isVisible());
  EXPECT_TRUE(w.window->findChild<QCheckBox*>("Check1")->isVisible());
}

TEST(SaveSnapshot, ConversionIsClaimedOnlyWhenTheConverterSucceeded) {
  struct Case {
    const char* behaviour;
    const char* outcome;
  };
  const Case cases[] = {
      {kFails, "could not be converted"},
      {kWritesNothing, "could not be converted"},
      {kNeverEnds, "could not be converted"},  // stopped at the time limit
  };
  for (const Case& test : cases) {
    SnapshotWindow w(test.behaviour);
    // The limit of 300 keeps the never-ending case short, and when it is reached the window
    // reports failure.
    w.window->SetConversionTimeLimit(300);
    w.Load("pass.kss");
    w.ClickSnapshotButton();
    const std::string saved = w.SnapDir() + "zabrelk5_pass.bmp saved";
    // The window does not wait for the converter.
    if (test.behaviour == kNeverEnds) {
      // Right after the click, the status still says "saved", so the click returned before the
      // conversion ended.
      EXPECT_EQ(w.Status().toStdString(), saved);
    }
    EXPECT_EQ(w.StatusAfter(saved), w.SnapDir() + "zabrelk5_pass.png " + test.outcome) << test.behaviour;
  }
}

TEST(SaveSnapshot, TextCaptureIsConvertedToThePngTheConverterWrites) {
  SnapshotWindow w(kConverts);
  const std::string path = w.dir.Write(
      "pass_0412.txt", GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 3}).file_bytes);
  w.window->SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
  w.window->LoadCaptureFiles(CaptureKind::kHexText);
  w.ClickSnapshotButton();
  // With a text capture, the BMP name and both statuses keep ".txt", while the converter still
  // writes a ".png".
  const std::string saved = w.SnapDir() + "zabrelk5_pass_0412.txt saved";
  EXPECT_EQ(w.StatusAfter(saved), w.SnapDir() + "zabrelk5_pass_0412.txt converted and saved");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(w.SnapDir() + "zabrelk5_pass_0412.png")));
}

TEST(SaveSnapshot, MissingConverterIsReportedInAMessageBox) {
  SnapshotWindow w(nullptr);
  w.Load("pass.kss");
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The message box is modal, so the click does not return until the box is answered. The timer
  // reads the box and accepts it from inside that wait.
  QTimer poll;  // answers the message box once it is up
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    text = box->text();
    title = box->windowTitle();
    icon = box->icon();
    box->accept();
  });
  poll.start(10);
  w.ClickSnapshotButton();
  EXPECT_EQ(text, "nconvert.exe not found");
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(icon, QMessageBox::Information);
  // The BMP is still saved, and the missing converter leaves that status unchanged.
  EXPECT_EQ(w.Status().toStdString(), w.SnapDir() + "zabrelk5_pass.bmp saved");
}

TEST(SaveSnapshot, UnwritableFolderIsReportedAndNothingConverted) {
  SnapshotWindow w(kConverts);
  w.Load("pass.kss");
  // Removing the folder makes the save fail.
  std::filesystem::remove_all(w.SnapDir());
  w.ClickSnapshotButton();
  EXPECT_EQ(w.Status().toStdString(), w.SnapDir() + "zabrelk5_pass.bmp could not be saved");
  // The pause gives any converter that was started time to write its log.
  QThread::msleep(100);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(w.dir.PathOf("converter.log"))));
  EXPECT_TRUE(w.window->findChild<QPushButton*>("Command1")->isVisible());
  EXPECT_TRUE(w.window->findChild<QCheckBox*>("Check1")->isVisible());
}

TEST(SaveSnapshot, NothingLoadedIsSaidAndNoFileWritten) {
  SnapshotWindow w(kConverts);
  w.ClickSnapshotButton();
  EXPECT_EQ(w.Status(), "nothing loaded: no snapshot saved");
  QThread::msleep(100);
  EXPECT_TRUE(std::filesystem::is_empty(w.SnapDir()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(w.dir.PathOf("converter.log"))));
}

TEST(SaveSnapshot, ConfigurationCanHideTheButton) {
  TempDir dir;
  dir.Write("conf.ini", "SCREENSHOT=no\n");
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  // The window is shown first because isVisible is false for every widget of a window that is not
  // shown.
  window.show();
  EXPECT_FALSE(window.findChild<QPushButton*>("Command1")->isVisible());
  EXPECT_FALSE(window.findChild<QAction*>("MnuSnapshot")->isVisible());
}

}  // namespace
}  // namespace zk5
