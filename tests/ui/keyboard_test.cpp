// The window from the keyboard: menu mnemonics, command shortcuts, record
// navigation and tab switching, all typed into the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// A window fed a generated KISS capture of `records` housekeeping frames, then shown and activated
// so that typed keys reach it; tests also reach into `window` and `dir` directly.
class TypedWindow {
 public:
  // The records are received a second apart from `first_reception_ms` on,
  // when it is known.
  explicit TypedWindow(int records, std::int64_t first_reception_ms = kUnknownTime) {
    // With zero records nothing is loaded, so the window stays as it was built; the tests for an
    // empty window rely on this.
    if (records > 0) {
      const std::string path = dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss,
                                                                      .housekeeping_frames = records,
                                                                      .first_reception_ms = first_reception_ms})
                                                         .file_bytes);
      // The chooser returns only the generated file's path, whatever capture kind is asked for.
      window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
      window.LoadCaptureFiles(CaptureKind::kKiss);
    }
    user::ShowForInput(window);
    window.activateWindow();
  }
  // Keys go to the window as a whole, so where they land depends on which child has focus.
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { user::Key(window, key, modifiers); }
  // In these tests the counter reads "#n / total", and it is empty when there are no records.
  QString Counter() const { return window.findChild<QLineEdit*>("Text2")->text(); }
  int Tab() const { return window.findChild<QTabBar*>()->currentIndex(); }
  // Ctrl+G, and the "Go to record" dialog it opens once it takes keys; none
  // when no dialog opens.
  QWidget* OpenGoToRecord() {
    // Without a window manager nobody gives the window back the keys when a
    // dialog closes.
    window.activateWindow();
    // If the window never becomes active, Ctrl+G is not typed and nullptr is returned, which the
    // callers' ASSERT_NE catches.
    if (!QTest::qWaitForWindowActive(&window)) return nullptr;
    Type(Qt::Key_G, Qt::ControlModifier);
    QWidget* dialog = nullptr;
    // Polls for up to 2000 ms; the lambda keeps the dialog it found so it can be returned
    // afterwards.
    const bool shown = QTest::qWaitFor(
        [&] {
          dialog = window.findChild<QWidget*>("GoToRecord");
          return dialog != nullptr && dialog->isVisible();
        },
        2000);
    // Visibility alone is not enough: the dialog must also be exposed before it can take keys, and
    // any failed wait gives nullptr.
    return shown && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
  }

  // Declared before `window`, so the directory is built first and outlives the window.
  TempDir dir;
  MainWindow window;
};

// The steps run in order, each starting from the record the previous one left. Both ends clamp:
// Right at #45, and Left or PageUp at #1, change nothing. A page is 4, so PageDown takes #2 to #6
// and #1 to #5, and PageUp takes #45 to #41.
TEST(Keyboard, NavigationKeysMoveThroughTheRecords) {
  struct Step {
    Qt::Key key;
    const char* counter;
  };
  // 45 records: a page is 4 records.
  const Step steps[] = {
      {Qt::Key_Right, "#2 / 45"},    {Qt::Key_Right, "#3 / 45"},    {Qt::Key_Left, "#2 / 45"},
      {Qt::Key_PageDown, "#6 / 45"}, {Qt::Key_End, "#45 / 45"},     {Qt::Key_Right, "#45 / 45"},
      {Qt::Key_PageUp, "#41 / 45"},  {Qt::Key_Home, "#1 / 45"},     {Qt::Key_Left, "#1 / 45"},
      {Qt::Key_PageUp, "#1 / 45"},   {Qt::Key_PageDown, "#5 / 45"},
  };
  TypedWindow w(45);
  for (const Step& step : steps) {
    w.Type(step.key);
    EXPECT_EQ(w.Counter(), step.counter) << QKeySequence(step.key).toString().toStdString();
  }
}

// A page is a tenth of the record count, rounded down but never below one: 5 / 10 gives 0, so the
// step is 1 and the counter reaches #2; 1000 / 10 gives 100, so #1 goes to #101.
TEST(Keyboard, PageStepIsATenthOfTheRecordsAndAtLeastOne) {
  TypedWindow few(5);
  few.Type(Qt::Key_PageDown);
  EXPECT_EQ(few.Counter(), "#2 / 5");

  TypedWindow many(1000);
  many.Type(Qt::Key_PageDown);
  EXPECT_EQ(many.Counter(), "#101 / 1000");
}

TEST(Keyboard, NavigationKeysAfterAClickOnAChannelStillMoveTheRecord) {
  TypedWindow w(10);
  // The click moves focus to channel 3's radio button; Right must still move the record and not
  // the radio selection.
  user::Click(w.window.findChild<QRadioButton*>(ControlName("Option1", 3)));
  w.Type(Qt::Key_Right);
  EXPECT_EQ(w.Counter(), "#2 / 10");
}

TEST(Keyboard, CursorKeysInAValueBoxMoveItsCursorNotTheRecord) {
  TypedWindow w(10);
  auto* box = w.window.findChild<QLineEdit*>(ControlName("Text1", 3));
  user::Click(box);
  ASSERT_TRUE(box->hasFocus());
  // The cursor is set to 2 first so that Right (to 3) and Home (to 0) have effects that can be
  // seen.
  box->setCursorPosition(2);
  w.Type(Qt::Key_Right);
  w.Type(Qt::Key_Home);
  EXPECT_EQ(box->cursorPosition(), 0);
  EXPECT_EQ(w.Counter(), "#1 / 10");
}

TEST(Keyboard, NavigationKeysDoNothingWithoutRecords) {
  TypedWindow w(0);
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown}) w.Type(key);
  EXPECT_EQ(w.Counter(), "");
  // With no records the counter stays empty and the current record stays at 1.
  EXPECT_EQ(w.window.CurrentRecord(), 1);
}

TEST(Keyboard, CtrlTabSwitchesTabsBothWaysAndWrapsAround) {
  TypedWindow w(3);
  // Five tabs (0 to 4): from tab 0, five Ctrl+Tab presses go 1, 2, 3, 4 and wrap back to 0;
  // Ctrl+Shift+Tab, which Qt reports as Key_Backtab, then wraps from 0 to 4.
  const int expected_forward[] = {1, 2, 3, 4, 0};
  for (int tab : expected_forward) {
    w.Type(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.Tab(), tab);
  }
  w.Type(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.Tab(), 4);
}

// Ctrl+G asks for a record number or a reception time and shows that
// record; what leads to none is said in the status line.
TEST(Keyboard, CtrlGGoesToTheRecordNumberOrTimeTyped) {
  // Record r was received 2 (r - 1) seconds after 2026-12-13 07:00:00 UTC:
  // each housekeeping frame and its experiment frame a second apart.
  TypedWindow w(45, 1'797'145'200'000);
  struct Step {
    const char* typed;
    const char* counter;
    const char* status;  // nothing when the status line keeps what it said
  };
  // Records are 2 s apart: 9.5 s falls between record 5 (8 s) and record 6 (10 s), and the first
  // record at or after it is #6. 44 s gives #23. Record 45 is at 88 s, so 88.001 s finds none.
  // Each failing entry leaves the record at #23.
  const Step steps[] = {
      {"30", "#30 / 45", nullptr},
      {"2026-12-13 07:00:09.500Z", "#6 / 45", nullptr},
      {"#2", "#2 / 45", nullptr},
      {"2026-12-13T07:00:44Z", "#23 / 45", nullptr},
      {"46", "#23 / 45", "no record 46: the records are 1 to 45"},
      {"2026-12-13 07:01:28.001Z", "#23 / 45", "no record received at or after 2026-12-13 07:01:28.001Z"},
      {"abc", "#23 / 45", "\"abc\" is neither a record number nor a UTC time"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.typed);
    QWidget* dialog = w.OpenGoToRecord();
    ASSERT_NE(dialog, nullptr);
    // Ctrl+A selects any text already in the field, so the typed text replaces it.
    user::Key(*dialog, Qt::Key_A, Qt::ControlModifier);
    user::Type(*dialog, step.typed);
    user::Key(*dialog, Qt::Key_Return);
    // The test waits for the dialog to be gone from the window's children, not just hidden, before
    // the next round opens a new one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.window.findChild<QWidget*>("GoToRecord") == nullptr; }, 2000));
    EXPECT_EQ(w.Counter(), step.counter);
    if (step.status != nullptr) EXPECT_EQ(w.window.findChild<QLineEdit*>("Text4")->toolTip(), step.status);
  }

  // Escape leaves the record as it was.
  QWidget* dialog = w.OpenGoToRecord();
  ASSERT_NE(dialog, nullptr);
  // The typed "3" is discarded by Escape, so the counter keeps #23.
  user::Type(*dialog, "3");
  user::Key(*dialog, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.window.findChild<QWidget*>("GoToRecord") == nullptr; }, 2000));
  EXPECT_EQ(w.Counter(), "#23 / 45");
}

TEST(Keyboard, MenusHaveMnemonicsAndCommandsShowTheirShortcuts) {
  TypedWindow w(0);
  struct Menu {
    const char* name;
    Qt::Key mnemonic;
  };
  for (const Menu& menu : {Menu{"MnuFile", Qt::Key_F}, Menu{"MnuSettings", Qt::Key_T}}) {
    QMenu* popup = w.window.findChild<QMenu*>(menu.name);
    ASSERT_NE(popup, nullptr) << menu.name;
    // QKeySequence::mnemonic gives Alt plus the letter marked with & in the title.
    EXPECT_EQ(QKeySequence::mnemonic(popup->title()), QKeySequence(Qt::ALT | menu.mnemonic)) << menu.name;
    w.Type(menu.mnemonic, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 2000)) << menu.name;
    // The popup is closed so the next Alt mnemonic reaches the window rather than this menu.
    popup->close();
  }
  w.Type(Qt::Key_I, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* info = w.window.findChild<QWidget*>("Info");
        return info != nullptr && info->isVisible();
      },
      2000));

  struct Command {
    const char* name;
    QKeySequence keys;
  };
  const Command commands[] = {
      {"MnuOpenKissfile", QKeySequence::Open},       {"MenuFileOpen", QKeySequence("Ctrl+Shift+O")},
      {"WriteCSVFile", QKeySequence::Save},          {"WriteTLMFile", QKeySequence("Ctrl+T")},
      {"MnuSnapshot", QKeySequence("Ctrl+Shift+S")}, {"MnuGoToRecord", QKeySequence("Ctrl+G")},
  };
  for (const Command& command : commands) {
    EXPECT_EQ(w.window.findChild<QAction*>(command.name)->shortcut(), command.keys) << command.name;
  }
}

TEST(Keyboard, ShortcutsRunTheirCommands) {
  TypedWindow w(4);
  w.window.activateWindow();
  // Ctrl+S writes pass.csv and Ctrl+T writes pass.tlm beside pass.kss; the status line's tooltip
  // names the file that was written.
  w.Type(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.window.findChild<QLineEdit*>("Text4")->toolTip().toStdString(),
            w.dir.PathOf("pass.csv") + " has been written");
  w.Type(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(w.window.findChild<QLineEdit*>("Text4")->toolTip().toStdString(),
            w.dir.PathOf("pass.tlm") + " has been written");

  int dialogs = 0;
  // Replaces the constructor's chooser and counts its calls; Ctrl+O and Ctrl+Shift+O must each ask
  // exactly once.
  w.window.SetFileChooser([&](CaptureKind) {
    ++dialogs;
    return QStringList();
  });
  w.Type(Qt::Key_O, Qt::ControlModifier);
  w.Type(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialogs, 2);
}

}  // namespace
}  // namespace zk5
