/*
 * Drives the main window through its menu actions, widgets and events, and checks what it shows
 * after each step: the empty start, loads of generated KISS and hex-text captures, navigation and
 * channel selection, exports and their file names, drops, failing or vanishing files, a full disk
 * and a long load of random bytes. Each test builds its own Window helper, whose file chooser
 * hands out answers queued by the test, and reads state back only through named child widgets and
 * the session's record store. Most checks follow a trigger directly, so they expect the load or
 * export to have ended by then; only the drop test waits for its records.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "export/csv_table.h"
#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/event_gaps.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/bottom_row.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/record_plot.h"
#include "ui/text_fit.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Copies the file byte for byte; a file that cannot be opened gives an empty string, because the
// stream iterator over a failed stream starts at its end.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A window driven through its widgets, with the file dialog answered by the
// test: each load takes the next answer (an empty one is a cancelled dialog).
class Window {
 public:
  // Each dialog pops the oldest queued answer; with the queue empty it returns an empty list,
  // which the window takes as a cancelled dialog.
  Window() {
    window_.SetFileChooser([this](CaptureKind) {
      QStringList answer = answers_.empty() ? QStringList() : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    });
  }

  // The answer must be queued before the trigger, because the trigger is what calls the chooser;
  // KISS uses one open action and every other kind the other.
  void Load(CaptureKind kind, const std::vector<std::string>& paths) {
    QStringList answer;
    for (const std::string& path : paths) answer << QString::fromStdString(path);
    answers_.push_back(answer);
    Trigger(kind == CaptureKind::kKiss ? "MnuOpenKissfile" : "MenuFileOpen");
  }
  void Trigger(const char* action) { Find<QAction>(action)->trigger(); }

  // Records a test failure when no child of that type has the name, yet still returns the null, so
  // the caller's own assertion or use follows.
  template <class T>
  T* Find(const QString& name) const {
    T* widget = window_.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  // Per-channel controls are found by the name ControlName builds from a base name and a channel
  // number.
  QString Value(int channel) const { return Find<QLineEdit>(ControlName("Text1", channel))->text(); }
  QColor ValueBackground(int channel) const {
    return Find<QLineEdit>(ControlName("Text1", channel))->palette().color(QPalette::Base);
  }
  QRadioButton* Option(int channel) const { return Find<QRadioButton>(ControlName("Option1", channel)); }
  QString Counter() const { return Find<QLineEdit>("Text2")->text(); }
  // The status line's full text is read from its tooltip rather than from the box's text.
  QString Status() const { return Find<QLineEdit>("Text4")->toolTip(); }
  QString ChartCaption() const { return Find<QGroupBox>("Frame1")->title(); }
  QScrollBar* Navigation() const { return Find<QScrollBar>("HScroll1"); }

  MainWindow window_;
  std::vector<QStringList> answers_;
};

// The selected channel's value box turns kYellow; every other value box stays kWhite.
const QColor kYellow(255, 255, 192);
const QColor kWhite(255, 255, 255);

// A KISS capture of `records` housekeeping frames, each with one experiment frame.
std::string Capture(const TempDir& dir, const std::string& name, int records, std::uint32_t seed = 1) {
  return dir.Write(
      name,
      GenerateCapture(
          {.kind = CaptureKind::kKiss, .housekeeping_frames = records, .experiments_per_housekeeping = 1, .seed = seed})
          .file_bytes);
}

// The text the panel should show for one record and channel, formatted with "." as the decimal
// separator.
std::string PanelText(const RecordStore& store, int record, int channel) {
  return FormatPanelValue(channel, store.ValueAt(record, channel), ".");
}

// A fresh window has five tabs with the first current, each channel row labelled from
// ChannelTable, only channel 1 ticked, all boxes empty and navigation disabled until a load.
TEST(MainWindow, StartsEmptyWithTheChannelTableApplied) {
  Window w;
  EXPECT_EQ(w.window_.windowTitle(), "Zabrel-K5 Telemetry Decoder");
  EXPECT_EQ(w.window_.centralWidget()->size(), QSize(721, 696));
  // The tab bar carries no object name, so it is looked up with an empty name, which matches any
  // child of that type.
  const QTabBar* tabs = w.Find<QTabBar>(QString());
  ASSERT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->tabText(3), "IV Curves");
  EXPECT_EQ(tabs->tabText(4), "Figures");
  EXPECT_EQ(tabs->currentIndex(), 0);
  for (int c = 0; c < kChannelCount; ++c) {
    EXPECT_EQ(w.Find<QLabel>(ControlName("Label1", c))->text().toStdString(), ChannelTable[c].name);
    EXPECT_EQ(w.Find<QLabel>(ControlName("Label2", c))->text().toStdString(), ChannelTable[c].unit);
    EXPECT_EQ(w.Value(c), "");
    EXPECT_EQ(w.ValueBackground(c), kWhite);
    EXPECT_EQ(w.Option(c)->isChecked(), c == 1);
  }
  EXPECT_EQ(w.Counter(), "");
  EXPECT_EQ(w.Status(), "");
  EXPECT_EQ(w.ChartCaption(), "");
  EXPECT_FALSE(w.Navigation()->isEnabled());
  EXPECT_TRUE(w.Find<QPushButton>("Command1")->isVisibleTo(&w.window_));
}

// Channels 44 and 61 place their value boxes at x of 721 or more, right of the 721-pixel-wide
// central widget, while channel 43's box lies inside it.
TEST(MainWindow, TimeStampRowsLieOutsideTheVisibleWindow) {
  Window w;
  for (int channel : {44, 61}) {
    const QLineEdit* box = w.Find<QLineEdit>(ControlName("Text1", channel));
    EXPECT_GE(box->mapTo(w.window_.centralWidget(), QPoint(0, 0)).x(), 721) << channel;
  }
  const QLineEdit* visible = w.Find<QLineEdit>(ControlName("Text1", 43));
  EXPECT_LT(visible->mapTo(w.window_.centralWidget(), QPoint(0, 0)).x(), 721);
}

// For each channel the label's left edge plus its text width must end before the value box, and a
// shrunk font never goes below kSmallestFittedPoints.
TEST(MainWindow, EveryChannelNameFitsBeforeItsValueBox) {
  Window w;
  for (int c = 0; c < kChannelCount; ++c) {
    const QLabel* name = w.Find<QLabel>(ControlName("Label1", c));
    const QLineEdit* box = w.Find<QLineEdit>(ControlName("Text1", c));
    const int text_right = name->x() + TextWidth(name->font(), name->text());
    EXPECT_LT(text_right, box->x()) << name->text().toStdString();
    EXPECT_GE(name->font().pointSizeF(), kSmallestFittedPoints) << name->text().toStdString();
  }
  // Only a name that needs it is made smaller.
  EXPECT_EQ(w.Find<QLabel>(ControlName("Label1", 1))->font().pointSizeF(), 8.25);
}

// For counts from 0 to ten million the text "#n / n" must fit the counter minus its padding; the
// counter keeps its right edge and grows leftward, while the status line keeps its left edge and
// ends before the counter.
TEST(MainWindow, RecordCounterShowsItsWholeTextUpToTenMillionRecords) {
  Window w;
  auto* counter = w.Find<QLineEdit>("Text2");
  auto* status = w.Find<QLineEdit>("Text4");
  for (const int count : {0, 17, 99999, 100000, 1000000, 10000000}) {
    const QString text = QString("#%1 / %1").arg(count);
    ShowRecordCounter(counter, status, text);
    const int room = counter->width() - kLineEditTextPadding;
    EXPECT_LE(TextWidth(counter->font(), text), room) << count;
    EXPECT_EQ(counter->geometry().right(), kRecordCounterGeometry.right()) << count;
    EXPECT_GE(counter->width(), kRecordCounterGeometry.width()) << count;
    EXPECT_LT(status->geometry().right(), counter->x()) << count;
    EXPECT_EQ(status->x(), kStatusLineGeometry.x()) << count;
  }
  // A short text returns both boxes to exactly their default geometry.
  ShowRecordCounter(counter, status, "#3 / 17");  // back to the usual sizes
  EXPECT_EQ(counter->geometry(), kRecordCounterGeometry);
  EXPECT_EQ(status->geometry(), kStatusLineGeometry);
}

// Position 100000 of 100000 gives the widest counter text a load of this size can show.
TEST(MainWindow, RecordCounterFitsAfterALoadOfAHundredThousandRecords) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 100000)});
  w.Navigation()->setValue(100000);
  auto* counter = w.Find<QLineEdit>("Text2");
  EXPECT_EQ(counter->text(), "#100000 / 100000");
  EXPECT_LE(TextWidth(counter->font(), counter->text()), counter->width() - kLineEditTextPadding);
}

// After a five-record load the window sits on record 1, navigation runs up to 5, the packet
// counter (channel 1) is charted and highlighted, the status is the path and no override cursor is
// left behind.
TEST(MainWindow, LoadShowsTheFirstRecordAndChartsThePacketCounter) {
  TempDir dir;
  const std::string path = Capture(dir, "pass.kss", 5);
  Window w;
  w.Load(CaptureKind::kKiss, {path});

  const RecordStore& store = w.window_.Session().Store();
  ASSERT_EQ(store.RecordCount(), 5);
  EXPECT_EQ(w.Counter(), "#1 / 5");
  EXPECT_TRUE(w.Navigation()->isEnabled());
  EXPECT_EQ(w.Navigation()->maximum(), 5);
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(w.Value(c).toStdString(), PanelText(store, 1, c)) << c;
  EXPECT_EQ(w.ChartCaption(), "packet counter");
  EXPECT_EQ(w.ValueBackground(1), kYellow);
  EXPECT_EQ(w.Status().toStdString(), path);
  EXPECT_EQ(w.window_.FileList(), QStringList{QString::fromStdString(path)});
  // Ten frame lengths are logged: five housekeeping frames, each followed by one experiment frame.
  EXPECT_EQ(w.window_.KissFrameLog().Lengths().size(), 10u);
  EXPECT_EQ(w.window_.KissFrameLog().Lengths().front(), 124);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A value box shows the record's value: typing into it changes nothing, yet
// its text can still be selected and copied, and it keeps its colour.
TEST(MainWindow, ValueBoxesCanBeCopiedButNotChanged) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 3)});
  user::ShowForInput(w.window_);
  const QString shown = w.Value(1);
  QLineEdit* box = w.Find<QLineEdit>(ControlName("Text1", 1));
  // Editing keys typed after a click must leave the text unchanged, while Ctrl+A then Ctrl+C still
  // put the whole text on the clipboard.
  user::Click(box);
  ASSERT_TRUE(box->hasFocus());
  for (const Qt::Key key :
       {Qt::Key_End, Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_Backspace, Qt::Key_Home, Qt::Key_Delete}) {
    user::Key(w.window_, key);
  }
  EXPECT_EQ(w.Value(1), shown);
  user::Key(w.window_, Qt::Key_A, Qt::ControlModifier);
  user::Key(w.window_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
  EXPECT_EQ(w.ValueBackground(1), kYellow);
  EXPECT_EQ(w.ValueBackground(2), kWhite);
}

TEST(MainWindow, NavigationShowsTheRecordAtItsPosition) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 17)});
  // The navigation value is the 1-based record number: value 3 shows "#3 / 17", and one single
  // step shows record 4.
  w.Navigation()->setValue(3);
  EXPECT_EQ(w.Counter(), "#3 / 17");
  w.Navigation()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w.Counter(), "#4 / 17");
  EXPECT_EQ(w.Value(1).toStdString(), PanelText(w.window_.Session().Store(), 4, 1));
}

TEST(MainWindow, SelectingAChannelHighlightsItAndNamesItOnTheChart) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 3)});
  user::ShowForInput(w.window_);
  // Clicking option 3 selects channel 3, moves the yellow to its box and names the channel with
  // its unit on the chart caption.
  user::Click(w.Option(3));
  EXPECT_EQ(w.window_.SelectedChannel(), 3);
  EXPECT_EQ(w.ChartCaption(), "bus sys voltage (V)");
  EXPECT_TRUE(w.Option(3)->isChecked());
  EXPECT_FALSE(w.Option(1)->isChecked());
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(w.ValueBackground(c), c == 3 ? kYellow : kWhite) << c;

  user::Click(w.Option(3));  // clicking the ticked button again keeps it ticked
  EXPECT_TRUE(w.Option(3)->isChecked());

  // A load selects the packet counter again, and its button is the ticked one.
  user::Click(w.Option(5));
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 3)});
  EXPECT_EQ(w.ChartCaption(), "packet counter");
  EXPECT_EQ(w.ValueBackground(1), kYellow);
  EXPECT_EQ(w.ValueBackground(5), kWhite);
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(w.Option(c)->isChecked(), c == 1) << c;
}

// From record 35 of 50, a ten-record load leaves the counter at "#10 / 10", and a following
// fifty-record load keeps that position as "#10 / 50".
TEST(MainWindow, ALoadKeepsThePositionUnlessItFallsBeyondTheLastRecord) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "fifty.kss", 50)});
  w.Navigation()->setValue(35);
  w.Load(CaptureKind::kKiss, {Capture(dir, "ten.kss", 10)});
  EXPECT_EQ(w.Counter(), "#10 / 10");
  w.Load(CaptureKind::kKiss, {Capture(dir, "fifty.kss", 50)});
  EXPECT_EQ(w.Counter(), "#10 / 50");

  w.Navigation()->setValue(35);
  // Two five-record files form one batch of 10 records, and the expected counter then reads "#5 /
  // 10".
  w.Load(CaptureKind::kKiss, {Capture(dir, "five-a.kss", 5), Capture(dir, "five-b.kss", 5)});
  EXPECT_EQ(w.Counter(), "#5 / 10");
  EXPECT_EQ(w.Navigation()->maximum(), 10);
}

// A cancel with no earlier selection loads nothing; after a two-file load of 4 and 3 records, a
// cancel loads both files again from zero, giving 7 and not 14.
TEST(MainWindow, CancelledDialogLoadsThePreviousSelectionAgain) {
  TempDir dir;
  Window w;
  w.Trigger("MnuOpenKissfile");  // cancelled, nothing chosen before
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 0);
  EXPECT_FALSE(w.Navigation()->isEnabled());

  w.Load(CaptureKind::kKiss, {Capture(dir, "a.kss", 4), Capture(dir, "b.kss", 3)});
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 7);
  w.Trigger("MnuOpenKissfile");  // cancelled: both files again, from a count of 0
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 7);
  EXPECT_EQ(w.Counter(), "#1 / 7");
}

// An empty file loaded after three records sets the counter to "no records", disables navigation
// and clears every value box.
TEST(MainWindow, LoadWithoutRecordsLeavesTheBoxesEmpty) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 3)});
  w.Load(CaptureKind::kKiss, {dir.Write("empty.kss", "")});
  EXPECT_EQ(w.Counter(), "no records");
  EXPECT_FALSE(w.Navigation()->isEnabled());
  for (int c = 0; c < kChannelCount; ++c) EXPECT_EQ(w.Value(c), "") << c;
}

// Files that hold bytes but no frame of the chosen kind give a status hinting at the other kind;
// an empty file gets an "is empty" status instead, and a normal load keeps its path as status.
TEST(MainWindow, LoadThatFindsNoRecordInFilesWithBytesHintsAtTheOtherKind) {
  TempDir dir;
  const std::string kiss = Capture(dir, "pass.kss", 3);
  const std::string text =
      dir.Write("pass.txt", GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 3}).file_bytes);
  struct Case {
    CaptureKind kind;
    std::vector<std::string> files;
    std::string status;
  };
  const Case cases[] = {
      {CaptureKind::kKiss, {text}, "no Zabrel-K5 frames found: is it a hex-text capture?"},
      {CaptureKind::kHexText, {kiss}, "no Zabrel-K5 frames found: is it a KISS capture?"},
      {CaptureKind::kKiss, {kiss}, kiss},  // a normal load keeps its status
      {CaptureKind::kKiss, {dir.Write("empty.kss", "")}, dir.PathOf("empty.kss") + " is empty"},  // nothing to mistake
  };
  for (const Case& test : cases) {
    Window w;
    w.Load(test.kind, test.files);
    EXPECT_EQ(w.Status().toStdString(), test.status) << test.files.front();
  }
}

// Files given by name alone (command line, drops) load as one batch, each
// as the kind its name tells.
TEST(MainWindow, FilesGivenByNameLoadAsOneBatchOfTheirKinds) {
  // The kind comes from each name: 3 KISS records plus 2 hex-text records give 5, and the status
  // shows the last path of the batch.
  TempDir dir;
  const std::string kiss = Capture(dir, "a.kss", 3);
  const std::string text =
      dir.Write("b.txt", GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 2}).file_bytes);
  Window w;
  w.window_.OpenCaptureFiles({QString::fromStdString(kiss), QString::fromStdString(text)});
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 5);
  EXPECT_EQ(w.Status().toStdString(), text);
  EXPECT_EQ(w.window_.FileList().size(), 2);
}

// A SatNOGS export is itself a "*.csv", and a batch given by name may hold
// one beside a hex-text capture of the same name: the exports go beside
// them, named for what they are, and every file of the batch stays whole.
TEST(MainWindow, ExportsNeverReplaceAFileOfTheBatch) {
  TempDir dir;
  // Builds a line-per-frame file with a timestamp before a "|" for each frame, named pass.csv,
  // beside the same frames as a hex-text pass.tlm; loaded together they give 4 records.
  const GeneratedCapture frames =
      GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 2, .experiments_per_housekeeping = 0});
  const std::string satnogs_text = "2026-12-13 01:00:00|" + HexTextLine(frames.frames[0], false) + "\n" +
                                   "2026-12-13 01:00:10|" + HexTextLine(frames.frames[1], false) + "\n";
  const std::string satnogs = dir.Write("pass.csv", satnogs_text);
  const std::string hex_text = dir.Write("pass.tlm", frames.file_bytes);
  Window w;
  user::ShowForInput(w.window_);
  w.window_.OpenCaptureFiles({QString::fromStdString(satnogs), QString::fromStdString(hex_text)});
  ASSERT_EQ(w.window_.Session().Store().RecordCount(), 4);

  // Because pass.csv and pass.tlm belong to the batch, the three exports take the suffixes _table,
  // _report and _times, and both inputs must still read back byte for byte.
  user::Key(w.window_, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass_table.csv") + " has been written");
  user::Key(w.window_, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass_report.tlm") + " has been written");
  w.Trigger("WriteCSVFileWithTimes");
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass_times.csv") + " has been written");

  EXPECT_EQ(ReadWhole(satnogs), satnogs_text);
  EXPECT_EQ(ReadWhole(hex_text), frames.file_bytes);
}

TEST(MainWindow, DroppedFilesAreLoadedAsABatch) {
  TempDir dir;
  const std::string first = Capture(dir, "a.kss", 2);
  const std::string second = Capture(dir, "b.kss", 4, 2);
  Window w;
  // The mime data is deleted by the test once both events that refer to it have been sent.
  auto* data = new QMimeData;
  data->setUrls(
      {QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second))});
  QDragEnterEvent enter({10, 10}, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.window_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.window_, &drop);
  // The dropped files may still be loading when sendEvent returns, so the test waits up to 5 s for
  // 2 + 4 = 6 records.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.window_.Session().Store().RecordCount() == 6; }, 5000));
  EXPECT_EQ(w.Counter(), "#1 / 6");
  delete data;

  auto* not_files = new QMimeData;
  not_files->setText("some text");
  QDragEnterEvent text_enter({10, 10}, Qt::CopyAction, not_files, Qt::LeftButton, Qt::NoModifier);
  // The event starts unaccepted, so the check shows the window refusing plain text rather than a
  // default acceptance.
  text_enter.setAccepted(false);
  QApplication::sendEvent(&w.window_, &text_enter);
  EXPECT_FALSE(text_enter.isAccepted());
  delete not_files;
}

TEST(MainWindow, FileThatCannotBeOpenedIsSkippedAndNamed) {
  // For both kinds, a missing middle file is skipped: the two files of 2 records give 4, the
  // status names the missing path and the busy cursor is cleared.
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const auto capture = [&](const std::string& name, std::uint32_t seed) {
      return dir.Write(name, GenerateCapture({.kind = kind, .housekeeping_frames = 2, .seed = seed}).file_bytes);
    };
    Window w;
    const std::string missing = dir.PathOf("gone");
    w.Load(kind, {capture("a", 1), missing, capture("c", 2)});
    EXPECT_EQ(w.window_.Session().Store().RecordCount(), 4);
    EXPECT_EQ(w.Status().toStdString(), missing + " could not be opened");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST(MainWindow, FileThatVanishesAfterTheDialogIsSkipped) {
  TempDir dir;
  const std::string kept = Capture(dir, "kept.kss", 2);
  const std::string vanishing = Capture(dir, "vanishing.kss", 3);
  Window w;
  // The chooser removes the file before returning its path, so the path is chosen but fails when
  // read.
  w.window_.SetFileChooser([&](CaptureKind) {
    std::filesystem::remove(vanishing);  // gone between the dialog and the read
    return QStringList{QString::fromStdString(vanishing), QString::fromStdString(kept)};
  });
  w.window_.LoadCaptureFiles(CaptureKind::kKiss);
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 2);
  EXPECT_EQ(w.Status().toStdString(), vanishing + " could not be opened");
}

// With RLIMIT_FSIZE at 512 bytes and SIGXFSZ ignored, a write past 512 bytes fails with an error
// instead of ending the process; the status carries that error text and the earlier pass.csv keeps
// its content.
TEST(MainWindow, ExportOntoAFullDiskClaimsNothingAndLosesNothing) {
  TempDir dir;
  Window w;
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 50)});
  const std::string earlier = "the table of an earlier load\r\n";
  dir.Write("pass.csv", earlier);

  // Files may grow no larger than 512 bytes, as on a disk that is full.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit full = saved;
  full.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &full);
  w.Trigger("WriteCSVFile");
  // The limit and the signal handler are restored straight after the trigger and before any check,
  // so later steps and tests write without the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass.csv") + " could not be written: File too large");
  QFile csv(QString::fromStdString(dir.PathOf("pass.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(), earlier);
}

TEST(MainWindow, StaysResponsiveWhileAGigabyteOfRandomBytesLoads) {
  TempDir dir;
  const std::string pipe = dir.PathOf("capture.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A writer thread feeds up to 1024 blocks of 1 MiB through a FIFO; the window must find no
  // records and never go 200 ms without an event pass.
  std::thread writer([&] {
    std::ofstream out(pipe, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uint64_t state = 88172645463325252u;
    // The loop also stops once the stream fails, such as when the reading end has closed.
    for (int megabytes = 0; megabytes < 1024 && out; ++megabytes) {
      // Each 8-byte word is the next value of a shift-and-xor sequence, so the block's bytes keep
      // changing.
      for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(block.data() + i, &state, 8);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  });
  Window w;
  EventGapWatch gaps;
  w.Load(CaptureKind::kKiss, {pipe});
  writer.join();
  EXPECT_EQ(w.window_.Session().Store().RecordCount(), 0);
  EXPECT_LT(gaps.LongestGapMs(), 200) << "ms without an event pass";
}

// With nothing loaded both exports report "no input file".
TEST(MainWindow, ExportsThroughTheMenu) {
  TempDir dir;
  Window w;
  w.Trigger("WriteCSVFile");
  EXPECT_EQ(w.Status(), "no input file");
  w.Trigger("WriteTLMFile");
  EXPECT_EQ(w.Status(), "no input file");

  // The capture is named pass.1.kss, yet the exports are expected as pass.csv and pass.tlm; the
  // CSV holds 5 CRLF lines, a header and 4 records.
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.1.kss", 4)});
  w.Trigger("WriteCSVFile");
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass.csv") + " has been written");
  QFile csv(QString::fromStdString(dir.PathOf("pass.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().count("\r\n"), 5);

  w.Navigation()->setValue(2);
  // Report row 3 holds a name in its first 32 columns, record 2's channel-0 panel text in the next
  // 10, and the edited box text, padded to 10, at column 88.
  w.Find<QLineEdit>(ControlName("Text1", 1))->setText("abc");  // the user's edit reaches the report
  w.Trigger("WriteTLMFile");
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass.tlm") + " has been written");
  QFile tlm(QString::fromStdString(dir.PathOf("pass.tlm")));
  ASSERT_TRUE(tlm.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = tlm.readAll().split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[3].mid(88, 10), "abc       ");
  EXPECT_EQ(lines[3].left(32).trimmed().toStdString(), "bootcounter attempt");
  EXPECT_EQ(lines[3].mid(32, 10).trimmed().toStdString(), PanelText(w.window_.Session().Store(), 2, 0));
}

TEST(MainWindow, InfoBoxIsModelessAndComesBackForward) {
  Window w;
  // The info dialog is named "Info", is not modal and is 569 by 312; a second trigger reuses it,
  // so exactly one exists.
  w.Trigger("MnuInfo");
  QDialog* info = w.Find<QDialog>("Info");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible());
  EXPECT_FALSE(info->isModal());
  EXPECT_EQ(info->size(), QSize(569, 312));
  w.Trigger("MnuInfo");
  EXPECT_EQ(w.window_.findChildren<QDialog*>("Info").size(), 1);
}

TEST(MainWindow, OpenCommandsAreDisabledWhileALoadRuns) {
  TempDir dir;
  Window w;
  bool enabled_during_load = true;
  // The zero-delay timer fires at the first event pass inside the load, where the open command
  // must be disabled; afterwards both open commands are enabled again.
  QTimer::singleShot(0, [&] { enabled_during_load = w.Find<QAction>("MnuOpenKissfile")->isEnabled(); });
  w.Load(CaptureKind::kKiss, {Capture(dir, "pass.kss", 3)});
  EXPECT_FALSE(enabled_during_load);
  EXPECT_TRUE(w.Find<QAction>("MnuOpenKissfile")->isEnabled());
  EXPECT_TRUE(w.Find<QAction>("MenuFileOpen")->isEnabled());
}

TEST(MainWindow, ExitDuringALoadStopsIt) {
  TempDir dir;
  Window w;
  w.window_.show();
  // Exit during a load of two three-record files stops it before the second file, so at most 3
  // records are stored, and hides the window.
  QTimer::singleShot(0, [&] { w.Trigger("MenuFileExit"); });
  w.Load(CaptureKind::kKiss, {Capture(dir, "a.kss", 3), Capture(dir, "b.kss", 3)});
  EXPECT_LE(w.window_.Session().Store().RecordCount(), 3);
  EXPECT_FALSE(w.window_.isVisible());
}

// A load that finds no record says why and shows nothing of the load before
// it: no record counted, empty value boxes, a chart whose axes hold no values.
TEST(MainWindow, ALoadWithoutRecordsSaysSoAndLeavesNothingOfTheLoadBefore) {
  TempDir dir;
  const std::string pass = Capture(dir, "pass.kss", 20);
  const std::string empty = dir.Write("empty.kss", "");
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string status;
  };
  const Case cases[] = {
      {"an empty file", {empty}, empty + " is empty"},
      {"two empty files", {empty, dir.Write("empty2.kss", "")}, "all 2 files are empty"},
      {"a file without frames",
       {dir.Write("noise.kss", "no frames here")},
       "no Zabrel-K5 frames found: is it a hex-text capture?"},
  };
  // One window serves all cases; each starts with a twenty-record load, so there is something for
  // the empty load to clear.
  Window w;
  const RecordPlot* plot = w.window_.findChild<HistoryChart*>()->Plot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.Load(CaptureKind::kKiss, {pass});
    ASSERT_EQ(w.Counter(), "#1 / 20");
    // Checks that the twenty-record load moved the y axis off 0..1, so the later equality shows
    // the axis was reset.
    ASSERT_NE(plot->yAxis->range(), QCPRange(0, 1));
    w.Load(CaptureKind::kKiss, c.files);
    EXPECT_EQ(w.Counter(), "no records");
    EXPECT_EQ(w.Status().toStdString(), c.status);
    for (int channel = 0; channel < kChannelCount; ++channel) EXPECT_EQ(w.Value(channel), "") << channel;
    EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 1));
  }
}

}  // namespace
}  // namespace zk5
