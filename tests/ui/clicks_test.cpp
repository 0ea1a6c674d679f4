// Every kind of clickable control, clicked through the window at the
// control's position, as a person's mouse reaches it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolTip>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// The main window with a generated capture of a given number of records loaded through the file
// chooser, shown so that clicks can reach its controls.
class ClickedWindow {
 public:
  // Each record comes with one experiment frame, so the IV tab has curves to choose between.
  explicit ClickedWindow(int records) {
    const std::string path = dir_.Write(
        "pass.kss",
        GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = records, .experiments_per_housekeeping = 1})
            .file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
  }

  // A missing widget is recorded as a test failure without stopping the test, and the call then
  // gives nullptr.
  template <class T>
  T* Find(const QString& name) const {
    T* widget = window.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  // Clicks the middle of the tab's rectangle in the tab bar and asserts that the tab became
  // current.
  void ClickTab(int tab) {
    QTabBar* bar = window.findChild<QTabBar*>();
    user::Click(bar, {}, bar->tabRect(tab).center());
    ASSERT_EQ(bar->currentIndex(), tab);
  }
  // The record counter box, whose text reads like "#2 / 40".
  QString Counter() const { return Find<QLineEdit>("Text2")->text(); }

  MainWindow window;

 private:
  TempDir dir_;
};

TEST(Clicks, ChannelOptionButtonOnEachPanelTabSelectsItsChannel) {
  struct Case {
    int tab;
    int channel;
  };
  // Each panel tab is checked with two channels, so one click on a tab is not mistaken for working
  // on every tab.
  const Case cases[] = {{0, 3}, {0, 62}, {1, 14}, {1, 73}, {2, 36}, {2, 60}};
  ClickedWindow w(5);
  for (const Case& test : cases) {
    w.ClickTab(test.tab);
    QRadioButton* option = w.Find<QRadioButton>(ControlName("Option1", test.channel));
    user::Click(option);
    EXPECT_EQ(w.window.SelectedChannel(), test.channel) << test.channel;
    EXPECT_TRUE(option->isChecked()) << test.channel;
  }
}

TEST(Clicks, PanelButtonOnTheIvTabChoosesTheCurve) {
  ClickedWindow w(5);
  w.ClickTab(3);
  // The panels are clicked out of order, so that each check shows its own click took effect rather
  // than an order the buttons keep.
  for (int panel : {2, 1, 3, 0}) {
    QRadioButton* button = w.Find<QRadioButton>(ControlName("Option2", panel));
    user::Click(button);
    EXPECT_TRUE(button->isChecked()) << panel;
  }
  user::Click(w.Find<QRadioButton>(ControlName("Option2", 2)));
  EXPECT_EQ(w.Find<QLabel>("Label3")->text(), "ZmYm");
}

TEST(Clicks, ChartCheckBoxesSwitchAndRefillTheChart) {
  ClickedWindow w(5);
  HistoryChart* chart = w.window.findChild<HistoryChart*>();
  // Check1 lies on the frame's bottom edge: only its top row can be hit.
  user::Click(w.Find<QCheckBox>("Check2"));
  EXPECT_FALSE(chart->ShowsBars());
  // Clicked at (5, 0), because that top row is the only part of Check1 that a click can reach.
  user::Click(w.Find<QCheckBox>("Check1"), {}, {5, 0});
  EXPECT_FALSE(w.Find<QCheckBox>("Check1")->isChecked());
  // Unticking Check1 leaves the chart drawn as a line, as Check2 last set it.
  EXPECT_FALSE(chart->ShowsBars());
  user::Click(w.Find<QCheckBox>("Check2"));
  EXPECT_TRUE(chart->ShowsBars());
}

TEST(Clicks, ScrollBarArrowsAndThumbMoveThroughTheRecords) {
  ClickedWindow w(40);
  QScrollBar* bar = w.Find<QScrollBar>("HScroll1");
  // Built the way the scroll bar describes itself to its style, so that the style can say where
  // each of its parts is drawn.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->value();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  // The slider position is refreshed on each call, because the thumb moves after every click and
  // the rectangles would be out of date otherwise.
  const auto part = [&](QStyle::SubControl control) {
    option.sliderPosition = bar->value();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
  };

  // One click on the add-line arrow moves forward by a single record, from #1 to #2.
  user::Click(bar, {}, part(QStyle::SC_ScrollBarAddLine).center());
  EXPECT_EQ(w.Counter(), "#2 / 40");
  user::Click(bar, {}, part(QStyle::SC_ScrollBarSubLine).center());
  EXPECT_EQ(w.Counter(), "#1 / 40");

  const QRect groove = part(QStyle::SC_ScrollBarGroove);
  // The thumb is dragged 20 pixels past the groove's right end, so the value is clamped at the
  // maximum and shows the last record, #40.
  user::Drag(bar, part(QStyle::SC_ScrollBarSlider).center(), {groove.right() + 20, groove.center().y()});
  EXPECT_EQ(w.Counter(), "#40 / 40");
}

// Resting the pointer on "S" or on "B" shows what it does.
TEST(Clicks, HoveringOverTheSmallButtonsSaysWhatTheyDo) {
  const struct {
    const char* control;
    const char* tip;
  } cases[] = {
      {"Command1", "Save a picture of the window (Ctrl+Shift+S)"},
      {"Check2", "Ticked: bars; not ticked: a line"},
  };
  ClickedWindow w(3);
  for (const auto& test : cases) {
    const QWidget* control = w.Find<QWidget>(test.control);
    // Any tip still showing is hidden first, so the previous control's tip cannot satisfy the
    // wait.
    QToolTip::hideText();
    // The move is sent to the window's handle at the control's centre in window coordinates, as a
    // real pointer would arrive.
    QTest::mouseMove(user::HandleOf(control), user::InWindow(control, control->rect().center()));
    // The wait is a long 5000 ms because a tooltip appears only after the pointer has rested for a
    // while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == test.tip; }, 5000))
        << test.control << ": " << QToolTip::text().toStdString();
  }
}

}  // namespace
}  // namespace zk5
