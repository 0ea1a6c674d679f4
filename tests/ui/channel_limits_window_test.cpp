// limits.ini beside the program: value boxes coloured by the limits of the
// record shown, dashed limit lines on the chart, malformed lines named once.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <charconv>
#include <memory>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

const QColor kWhite(255, 255, 255);
const QColor kHighlight(255, 255, 192);
const QColor kYellowLimit(255, 230, 120);
const QColor kRedLimit(255, 150, 150);

// The shortest text that reads back as `value`.
std::string Text(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

constexpr int kBusSysVoltage = 3;
constexpr int kOBCTemp = 5;

// A window whose program folder holds `limits` (no limits.ini when null),
// with a capture of five records loaded.
struct LimitsWindow {
  explicit LimitsWindow(const char* limits) {
    if (limits != nullptr) dir.Write("limits.ini", limits);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    const std::string path =
        dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 5}).file_bytes);
    window->SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    status_after_start = Status();
    window->LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(*window);
  }
  QColor Background(int channel) const {
    return window->findChild<QLineEdit*>(ControlName("Text1", channel))->palette().color(QPalette::Base);
  }
  QString Status() const { return window->findChild<QLineEdit*>("Text4")->toolTip(); }
  double Value(int record, int channel) const { return window->Session().Store().ValueAt(record, channel); }

  TempDir dir;
  std::unique_ptr<MainWindow> window;
  QString status_after_start;
};

TEST(ChannelLimitsWindow, WithoutALimitsFileNothingIsColouredOrDrawn) {
  LimitsWindow w(nullptr);
  EXPECT_EQ(w.Background(1), kHighlight);
  for (const int channel : {0, kBusSysVoltage, kOBCTemp, 40}) EXPECT_EQ(w.Background(channel), kWhite) << channel;
  EXPECT_TRUE(w.window->findChild<HistoryChart*>()->LimitLines().empty());
}

// The limits are set around the first record's values; the other records'
// values of the same channels differ in the generated capture.
TEST(ChannelLimitsWindow, BoxesOutOfLimitsAreRedOrYellowInPlaceOfTheHighlightAndTheChartDrawsTheBounds) {
  LimitsWindow probe(nullptr);
  const double voltage = probe.Value(1, kBusSysVoltage);
  const double temperature = probe.Value(1, kOBCTemp);
  const double counter = probe.Value(1, 1);
  const std::string limits = "bus sys voltage = red_low " + Text(voltage + 1) + "\n" + "OBC temp = yellow_high " +
                             Text(temperature - 1) + ", red_high " + Text(temperature + 1000) + "\n" +
                             "packet counter = red_high " + Text(counter - 1) + "\n";
  LimitsWindow w(limits.c_str());
  EXPECT_EQ(w.Background(kBusSysVoltage), kRedLimit);
  EXPECT_EQ(w.Background(kOBCTemp), kYellowLimit);
  EXPECT_EQ(w.Background(1), kRedLimit);  // selected and out of limits: the limit's colour
  EXPECT_EQ(w.Background(0), kWhite);
  EXPECT_TRUE(w.window->findChild<QRadioButton*>(ControlName("Option1", 1))->isChecked());  // still shows the selection

  HistoryChart& chart = *w.window->findChild<HistoryChart*>();
  EXPECT_EQ(chart.LimitLines(), (std::vector<double>{counter - 1}));
  user::Click(w.window->findChild<QRadioButton*>(ControlName("Option1", kOBCTemp)));
  EXPECT_EQ(chart.LimitLines(), (std::vector<double>{temperature - 1, temperature + 1000}));
  EXPECT_EQ(w.Background(kOBCTemp), kYellowLimit);
  EXPECT_EQ(w.Background(1), kRedLimit);
  user::Click(w.window->findChild<QRadioButton*>(ControlName("Option1", 0)));
  EXPECT_TRUE(chart.LimitLines().empty());
  EXPECT_EQ(w.Background(0), kHighlight);

  // Each record's own values decide its colours.
  for (int record = 2; record <= 5; ++record) {
    SCOPED_TRACE(record);
    user::Key(*w.window, Qt::Key_Right);
    const double value = w.Value(record, kBusSysVoltage);
    EXPECT_EQ(w.Background(kBusSysVoltage), value < voltage + 1 ? kRedLimit : kWhite);
  }
}

TEST(ChannelLimitsWindow, MalformedLinesAreNamedOnceInTheStatusLineAndLeftOut) {
  LimitsWindow w(
      "bus sys voltage = red_low 1e9\n"
      "bus voltage = red_low 3\n"
      "OBC temp = yellow_high x\n");
  EXPECT_EQ(w.status_after_start.toStdString(),
            "limits.ini ignored line 2: no channel is named \"bus voltage\"; line 3: \"x\" is not a number");
  EXPECT_EQ(w.Background(kBusSysVoltage), kRedLimit);  // the good line holds
  EXPECT_EQ(w.Background(kOBCTemp), kWhite);
  EXPECT_FALSE(w.Status().contains("limits.ini"));  // the load's status replaced it
}

}  // namespace
}  // namespace zk5
