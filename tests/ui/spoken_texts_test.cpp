// What a screen reader learns of the window's controls, read through Qt's
// accessibility interfaces as a screen reader's bridge reads them.

#include "ui/spoken_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Holds one control as a screen reader gets it: its role, name and value text.
struct Spoken {
  QAccessible::Role role;
  QString name;
  QString value;
};

Spoken SpokenOf(QObject* control) {
  QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
  // A control with no interface reports NoRole and a placeholder name, so role checks fail on it
  // and the name shows in the failure.
  if (spoken == nullptr) return {QAccessible::NoRole, "(no interface)", {}};
  return {spoken->role(), spoken->text(QAccessible::Name), spoken->text(QAccessible::Value)};
}

// Qt's accessibility as a screen reader turns it on, for the life of the
// object: Qt then makes a widget's interface as the widget is created.
class ScreenReaderListening {
 public:
  // Accessibility is switched back off in the destructor, so later tests start with it off.
  ScreenReaderListening() { QAccessible::setActive(true); }
  ~ScreenReaderListening() { QAccessible::setActive(false); }
};

// A window with ten timed records, moved to record 4 with the keyboard.
class SpokenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir_.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss,
                                                                     .housekeeping_frames = 10,
                                                                     .first_reception_ms = 1'797'145'200'000})
                                                        .file_bytes);
    window_.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window_.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window_);
    // Three presses of Right move from record 1 to record 4, which is why "record 4 of 10" is
    // expected below.
    for (int step = 0; step < 3; ++step) user::Key(window_, Qt::Key_Right);
  }
  template <typename Control>
  Control* Find(const QString& name) {
    auto* control = window_.findChild<Control*>(name);
    // A missing control is recorded as a failure that names it, and null is returned.
    if (control == nullptr) ADD_FAILURE() << name.toStdString();
    return control;
  }

  TempDir dir_;
  // listening_ is declared before window_, so accessibility is on before the window's widgets are
  // built and stays on until the window is destroyed.
  ScreenReaderListening listening_;
  MainWindow window_;
};

TEST_F(SpokenWindow, ValueBoxesAndOptionButtonsSpeakTheChannelNameValueAndUnit) {
  auto* voltage = Find<QLineEdit>(ControlName("Text1", 3));
  // The value check below needs a value computed from the loaded record.
  ASSERT_FALSE(voltage->text().isEmpty());
  const Spoken box = SpokenOf(voltage);
  EXPECT_EQ(box.role, QAccessible::EditableText);
  EXPECT_EQ(box.name, "bus sys voltage");
  EXPECT_EQ(box.value, voltage->text() + " V");
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(voltage)->state().readOnly);
  // A channel without a unit speaks its value alone.
  const Spoken counter = SpokenOf(Find<QLineEdit>(ControlName("Text1", 1)));
  EXPECT_EQ(counter.name, "packet counter");
  EXPECT_EQ(counter.value, Find<QLineEdit>(ControlName("Text1", 1))->text());

  for (int channel = 0; channel < kChannelCount; ++channel) {
    const Spoken option = SpokenOf(Find<QRadioButton>(ControlName("Option1", channel)));
    // Several channels may be charted at once, so the buttons are not
    // exclusive: each is spoken as a check box.
    EXPECT_EQ(option.role, QAccessible::CheckBox);
    // Each option button is named after its channel in ChannelTable, and its value box has the
    // same name.
    EXPECT_EQ(option.name, QString::fromUtf8(ChannelTable[static_cast<std::size_t>(channel)].name.data(),
                                             ChannelTable[static_cast<std::size_t>(channel)].name.size()));
    EXPECT_EQ(SpokenOf(Find<QLineEdit>(ControlName("Text1", channel))).name, option.name);
  }
  auto* voltage_option = Find<QRadioButton>(ControlName("Option1", 3));
  user::Click(voltage_option);
  // Clicking the button updates the checked state that the interface reports.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(voltage_option)->state().checked);
}

TEST_F(SpokenWindow, TheBottomRowSpeaksTheRecordItShows) {
  struct Expected {
    const char* control;
    QAccessible::Role role;
    QString name;
    QString value;
  };
  // The expected time is read from the field itself, so only the name and the match with the shown
  // text are checked, not the time's format.
  const QString time = Find<QLineEdit>("TextTime")->text();
  ASSERT_FALSE(time.isEmpty());
  const Expected controls[] = {
      {"Text2", QAccessible::EditableText, "record counter", "record 4 of 10"},
      {"TextTime", QAccessible::EditableText, "reception time (UTC)", time},
      {"Text4", QAccessible::EditableText, "status", Find<QLineEdit>("Text4")->text()},
      {"HScroll1", QAccessible::ScrollBar, "record", "4"},
      {"Command1", QAccessible::Button, "save snapshot", ""},
      {"Check2", QAccessible::CheckBox, "bar chart", ""},
      {"Check1", QAccessible::CheckBox, "redraw chart", ""},
  };
  for (const Expected& expected : controls) {
    const Spoken spoken = SpokenOf(Find<QWidget>(expected.control));
    EXPECT_EQ(spoken.role, expected.role) << expected.control;
    EXPECT_EQ(spoken.name, expected.name) << expected.control;
    EXPECT_EQ(spoken.value, expected.value) << expected.control;
  }

  // End moves to the last record, and the spoken value follows it.
  user::Key(window_, Qt::Key_End);
  EXPECT_EQ(SpokenOf(Find<QLineEdit>("Text2")).value, "record 10 of 10");
}

TEST_F(SpokenWindow, TabsAndMenusSpeakTheirCaptions) {
  // Only PageTab children are counted, so any other child of the tab bar is skipped.
  QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(window_.findChild<QTabBar*>());
  ASSERT_NE(tabs, nullptr);
  QStringList tab_names;
  for (int i = 0; i < tabs->childCount(); ++i) {
    if (tabs->child(i)->role() == QAccessible::PageTab) tab_names << tabs->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(tab_names, QStringList({"Power / OBC", "Radio", "AWSS", "IV Curves", "Figures"}));

  QAccessibleInterface* menus = QAccessible::queryAccessibleInterface(window_.menuBar());
  QStringList menu_names;
  for (int i = 0; i < menus->childCount(); ++i) {
    EXPECT_EQ(menus->child(i)->role(), QAccessible::MenuItem);
    menu_names << menus->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(menu_names, QStringList({"File", "TLM File", "Live", "Archive", "Info"}));
}

// Whatever a user can reach on the window is spoken by a name.
TEST_F(SpokenWindow, EveryControlHasAName) {
  // Buttons, line edits and scroll bars that would be visible with the window are checked; hidden
  // ones are skipped.
  for (QWidget* control : window_.findChildren<QWidget*>()) {
    const bool is_control = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                            qobject_cast<QScrollBar*>(control);
    if (!is_control || !control->isVisibleTo(&window_)) continue;
    EXPECT_FALSE(SpokenOf(control).name.isEmpty()) << control->objectName().toStdString();
  }
}

}  // namespace
}  // namespace zk5
