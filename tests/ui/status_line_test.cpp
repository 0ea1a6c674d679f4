// The status line and the message history, through the window: long
// messages shortened to fit with the whole in the tooltip, and every message
// kept with its UTC time, opened by a click on the status line or from the
// File menu.

#include "ui/status_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <filesystem>
#include <memory>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/bottom_row.h"
#include "ui/main_window.h"
#include "ui/text_fit.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Parent folders are created first so that names with folders work. The function writes a
// three-frame KISS capture and returns its full path.
std::string Capture(const TempDir& dir, const std::string& name) {
  std::filesystem::create_directories(std::filesystem::path(dir.PathOf(name)).parent_path());
  return dir.Write(name, GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 3}).file_bytes);
}

struct Window {
  explicit Window(const char* limits = nullptr) {
    // limits.ini is written before the window is built, so the messages it causes are in the
    // history from the start.
    if (limits != nullptr) dir.Write("limits.ini", limits);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    user::ShowForInput(*window);
  }
  StatusLine* Status() const { return window->findChild<StatusLine*>("Text4"); }
  // This is null until the history is first opened.
  QDialog* History() const { return window->findChild<QDialog*>("MessageHistory"); }
  QStringList HistoryLines() const {
    // The list is split into lines, with empty lines dropped.
    return History()->findChild<QPlainTextEdit*>("MessageList")->toPlainText().split('\n', Qt::SkipEmptyParts);
  }

  TempDir dir;
  std::unique_ptr<MainWindow> window;
};

TEST(StatusLine, ShowsALongPathShortenedInItsMiddleAndTheWholeInItsTooltip) {
  Window w;
  const std::string path =
      Capture(w.dir, "a_rather_long_folder_of_captures/passes_over_europe_in_december/station_two/zabrelk5_pass.kss");
  w.window->OpenCaptureFiles({QString::fromStdString(path)});
  StatusLine* status = w.Status();
  const QString whole = QString::fromStdString(path);
  // The path is first asserted to be wider than the text area, so shortening has to happen.
  ASSERT_GT(TextWidth(status->font(), whole), status->width() - kLineEditTextPadding);
  EXPECT_LE(TextWidth(status->font(), status->text()), status->width() - kLineEditTextPadding);
  // The kept start is the path up to and including its first folder: "/tmp/" for a path under
  // /tmp.
  EXPECT_TRUE(status->text().startsWith(whole.left(whole.indexOf('/', 1) + 1))) << status->text().toStdString();
  EXPECT_TRUE(status->text().endsWith("/zabrelk5_pass.kss")) << status->text().toStdString();
  EXPECT_EQ(status->toolTip(), whole);
}

TEST(StatusLine, KeepsEveryMessageSinceStartWithItsUtcTimeOpenedByAClick) {
  // The single limits line names an unknown channel, which gives one message before the path's.
  Window w("bus voltage = red_low 3\n");
  const std::string path = Capture(w.dir, "pass.kss");
  w.window->OpenCaptureFiles({QString::fromStdString(path)});  // as from the command line, at once
  EXPECT_EQ(w.Status()->Message().toStdString(), path);
  // The history dialog is not created until it is asked for.
  ASSERT_EQ(w.History(), nullptr);

  user::Click(w.Status());
  ASSERT_NE(w.History(), nullptr);
  EXPECT_TRUE(w.History()->isVisible());
  const QStringList lines = w.HistoryLines();
  ASSERT_EQ(lines.size(), 2) << w.HistoryLines().join('\n').toStdString();
  // Each line starts with a date, a time to the millisecond, "Z" and two spaces.
  const QRegularExpression utc_time(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z  )");
  for (const QString& line : lines) EXPECT_TRUE(utc_time.match(line).hasMatch()) << line.toStdString();
  EXPECT_TRUE(lines[0].endsWith("limits.ini ignored line 1: no channel is named \"bus voltage\""));
  EXPECT_TRUE(lines[1].endsWith(QString::fromStdString(path)));

  // A message shown while the history is open joins it at its end.
  const std::string next = Capture(w.dir, "next.kss");
  w.window->OpenCaptureFiles({QString::fromStdString(next)});
  EXPECT_TRUE(w.HistoryLines().back().endsWith(QString::fromStdString(next))) << w.HistoryLines().back().toStdString();
}

TEST(StatusLine, TheHistoryOpensFromTheFileMenuByItsShortcutAndCanBeCopied) {
  Window w("bus voltage = red_low 3\n");
  // Ctrl+M opens the history without a click on the status line.
  user::Key(*w.window, Qt::Key_M, Qt::ControlModifier);
  QDialog* history = w.History();
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(history->isVisible());
  auto* list = history->findChild<QPlainTextEdit*>("MessageList");
  EXPECT_TRUE(list->isReadOnly());
  QApplication::clipboard()->clear();
  // The click gives the list focus, so Ctrl+A and Ctrl+C select and copy its text.
  user::Click(list);
  user::Key(*history, Qt::Key_A, Qt::ControlModifier);
  user::Key(*history, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().contains("limits.ini ignored line 1"))
      << QApplication::clipboard()->text().toStdString();
}

}  // namespace
}  // namespace zk5
