// Several channels on the history chart: Ctrl+clicks on the option buttons
// add and remove channels, a plain click returns to one.

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Channels on the first tab page: 3 and 4 in V, 5 in C, 6 and 7 in mA.
constexpr int kSysVoltage = 3;
constexpr int kDepVoltage = 4;
constexpr int kObcTemp = 5;
constexpr int kZpXpCurrent = 6;
constexpr int kZmYmCurrent = 7;

struct ChannelsWindow {
  explicit ChannelsWindow(const CaptureRecipe& recipe = {.kind = CaptureKind::kKiss, .housekeeping_frames = 12}) {
    const std::string path = dir.Write("pass.kss", GenerateCapture(recipe).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
  }
  QRadioButton* Option(int channel) { return window.findChild<QRadioButton*>(ControlName("Option1", channel)); }
  void CtrlClick(int channel) { user::Click(Option(channel), Qt::ControlModifier); }
  QCustomPlot* Plot() { return window.findChild<HistoryChart*>()->Plot(); }

  // The series drawn: visible, with a point for every record.
  int DrawnSeries() {
    int drawn = 0;
    for (int i = 0; i < Plot()->plottableCount(); ++i) {
      QCPAbstractPlottable* series = Plot()->plottable(i);
      if (series->visible() && series->interface1D()->dataCount() == window.Session().Store().RecordCount()) ++drawn;
    }
    return drawn;
  }
  QStringList LegendTexts() {
    QStringList texts;
    if (!Plot()->legend->visible()) return texts;
    for (int i = 0; i < Plot()->legend->itemCount(); ++i) {
      texts << static_cast<QCPPlottableLegendItem*>(Plot()->legend->item(i))->plottable()->name();
    }
    return texts;
  }
  QString Status() { return window.findChild<QLineEdit*>("Text4")->toolTip(); }

  TempDir dir;
  MainWindow window;
};

struct ChannelsCase {
  const char* name;
  std::vector<int> ctrl_clicked;  // after a plain click on kSysVoltage
  std::vector<int> charted;
  QStringList legend;
  bool second_axis;
};

const ChannelsCase kChannelsCases[] = {
    {"one", {}, {kSysVoltage}, {}, false},
    {"same_unit", {kDepVoltage}, {kSysVoltage, kDepVoltage}, {"bus sys voltage (V)", "bus dep voltage (V)"}, false},
    {"other_unit", {kZpXpCurrent}, {kSysVoltage, kZpXpCurrent}, {"bus sys voltage (V)", "GaAs ZpXp cur (mA)"}, true},
    {"other_unit_taken_off",
     {kZpXpCurrent, kDepVoltage, kZpXpCurrent},
     {kSysVoltage, kDepVoltage},
     {"bus sys voltage (V)", "bus dep voltage (V)"},
     false},
    {"first_taken_off", {kZpXpCurrent, kSysVoltage}, {kZpXpCurrent}, {}, false},
    {"four",
     {kDepVoltage, kObcTemp, kZpXpCurrent},
     {kSysVoltage, kDepVoltage, kObcTemp, kZpXpCurrent},
     {"bus sys voltage (V)", "bus dep voltage (V)", "OBC temp (C)", "GaAs ZpXp cur (mA)"},
     true},
};

// A failing case names itself, not its bytes.
void PrintTo(const ChannelsCase& c, std::ostream* out) { *out << c.name; }

class ChartChannelsTest : public ::testing::TestWithParam<ChannelsCase> {};

TEST_P(ChartChannelsTest, CtrlClicksChartTheChannels) {
  const ChannelsCase& c = GetParam();
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  for (int channel : c.ctrl_clicked) w.CtrlClick(channel);
  EXPECT_EQ(w.window.ChartedChannels(), c.charted);
  EXPECT_EQ(w.DrawnSeries(), static_cast<int>(c.charted.size()));
  EXPECT_EQ(w.LegendTexts(), c.legend);
  EXPECT_EQ(w.Plot()->yAxis2->visible(), c.second_axis);
  for (int channel = kSysVoltage; channel <= kZmYmCurrent; ++channel) {
    const bool charted = std::find(c.charted.begin(), c.charted.end(), channel) != c.charted.end();
    EXPECT_EQ(w.Option(channel)->isChecked(), charted) << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, ChartChannelsTest, ::testing::ValuesIn(kChannelsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartChannels, EachChannelHasItsOwnColourAndAxis) {
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kDepVoltage);
  w.CtrlClick(kZpXpCurrent);
  std::vector<QColor> colors;
  std::vector<QCPAxis*> axes;
  for (int i = 0; i < w.Plot()->plottableCount(); ++i) {
    QCPAbstractPlottable* series = w.Plot()->plottable(i);
    if (!series->visible() || series->interface1D()->dataCount() == 0) continue;
    colors.push_back(series->pen().color());
    axes.push_back(series->valueAxis());
  }
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[0], QColor(0, 90, 170));
  EXPECT_NE(colors[1], colors[0]);
  EXPECT_NE(colors[2], colors[1]);
  EXPECT_EQ(axes, (std::vector<QCPAxis*>{w.Plot()->yAxis, w.Plot()->yAxis, w.Plot()->yAxis2}));
}

// V on the left, C on the right, mA on an axis of its own beyond it, shared
// by both mA channels; each axis spans its channels' values. Taking C off
// moves mA to the right axis, and the third axis goes.
TEST(ChartChannels, EachFurtherUnitHasAnAxisOfItsOwn) {
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kObcTemp);
  w.CtrlClick(kZpXpCurrent);
  w.CtrlClick(kZmYmCurrent);
  std::vector<QCPAxis*> axes;
  for (int i = 0; i < w.Plot()->plottableCount(); ++i) {
    QCPAbstractPlottable* series = w.Plot()->plottable(i);
    if (!series->visible() || series->interface1D()->dataCount() == 0) continue;
    axes.push_back(series->valueAxis());
    for (int p = 0; p < series->interface1D()->dataCount(); ++p) {
      EXPECT_TRUE(series->valueAxis()->range().contains(series->interface1D()->dataMainValue(p))) << i;
    }
  }
  ASSERT_EQ(axes.size(), 4u);
  EXPECT_EQ(axes[0], w.Plot()->yAxis);
  EXPECT_EQ(axes[1], w.Plot()->yAxis2);
  EXPECT_EQ(axes[2], axes[3]);
  EXPECT_EQ(axes[2]->axisType(), QCPAxis::atRight);
  EXPECT_NE(axes[2], w.Plot()->yAxis2);
  EXPECT_TRUE(axes[2]->visible());

  w.CtrlClick(kObcTemp);
  EXPECT_EQ(w.Plot()->axisRect()->axes(QCPAxis::atRight).size(), 1u);
  EXPECT_TRUE(w.Plot()->yAxis2->visible());
  EXPECT_EQ(w.DrawnSeries(), 3);
}

TEST(ChartChannels, AFifthChannelIsRefused) {
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  for (int channel : {kDepVoltage, kObcTemp, kZpXpCurrent, kZmYmCurrent}) w.CtrlClick(channel);
  EXPECT_EQ(w.window.ChartedChannels(), (std::vector<int>{kSysVoltage, kDepVoltage, kObcTemp, kZpXpCurrent}));
  EXPECT_EQ(w.DrawnSeries(), 4);
  EXPECT_FALSE(w.Option(kZmYmCurrent)->isChecked());
  EXPECT_EQ(w.Status(), "at most 4 channels on the chart");
}

// The refusal stays only while it holds: whatever makes room for a channel
// takes it off the status line.
TEST(ChartChannels, TheRefusalGoesOnceThereIsRoom) {
  const struct {
    const char* name;
    std::function<void(ChannelsWindow&)> make_room;
  } cases[] = {
      {"channel_taken_off", [](ChannelsWindow& w) { w.CtrlClick(kObcTemp); }},
      {"plain_click", [](ChannelsWindow& w) { user::Click(w.Option(kDepVoltage)); }},
      {"new_load", [](ChannelsWindow& w) { w.window.LoadCaptureFiles(CaptureKind::kKiss); }},
  };
  for (const auto& test : cases) {
    ChannelsWindow w;
    user::Click(w.Option(kSysVoltage));
    for (int channel : {kDepVoltage, kObcTemp, kZpXpCurrent, kZmYmCurrent}) w.CtrlClick(channel);
    ASSERT_EQ(w.Status(), "at most 4 channels on the chart") << test.name;
    test.make_room(w);
    EXPECT_NE(w.Status(), "at most 4 channels on the chart") << test.name;
  }
}

TEST(ChartChannels, APlainClickReturnsToOneChannel) {
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kDepVoltage);
  w.CtrlClick(kZpXpCurrent);
  user::Click(w.Option(kObcTemp));
  EXPECT_EQ(w.window.ChartedChannels(), std::vector<int>{kObcTemp});
  EXPECT_EQ(w.DrawnSeries(), 1);
  EXPECT_TRUE(w.LegendTexts().isEmpty());
  EXPECT_FALSE(w.Plot()->yAxis2->visible());
  EXPECT_TRUE(w.window.findChild<HistoryChart*>()->ShowsBars());
}

// The legend sits at the top right of the chart area, where the statistics
// line, long with the records' times, also runs; it is to begin below that
// line, not on it.
TEST(ChartChannels, TheLegendBeginsBelowTheStatisticsLine) {
  ChannelsWindow w({.kind = CaptureKind::kKiss,
                    .housekeeping_frames = 12,
                    .first_reception_ms = 1'797'120'000'000,
                    .reception_step_ms = 20'000});
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kObcTemp);
  w.Plot()->replot();
  const auto* statistics = w.Plot()->findChild<QCPItemText*>("ChartStatistics");
  ASSERT_NE(statistics, nullptr);
  ASSERT_TRUE(statistics->visible());
  ASSERT_TRUE(w.Plot()->legend->visible());
  const QRect legend = w.Plot()->legend->outerRect();
  EXPECT_GT(legend.top(), statistics->bottom->pixelPosition().y());
  EXPECT_LT(legend.left(), statistics->topRight->pixelPosition().x()) << "the two share the top right corner";
}

// However long its values, times and count, the statistics line stays within
// the chart: set smaller, and without the times where even that is too long.
TEST(ChartChannels, TheStatisticsLineFitsTheChart) {
  for (const int records : {12, 300, 3000}) {
    SCOPED_TRACE(records);
    ChannelsWindow w({.kind = CaptureKind::kKiss,
                      .housekeeping_frames = records,
                      .first_reception_ms = 1'797'120'000'000,
                      .reception_step_ms = 20'000});
    w.Plot()->replot();  // the packet counter: values up to 65535.00
    const auto* statistics = w.Plot()->findChild<QCPItemText*>("ChartStatistics");
    ASSERT_TRUE(statistics->visible());
    const QRectF drawn(statistics->topLeft->pixelPosition(), statistics->bottomRight->pixelPosition());
    const QRect area = w.Plot()->axisRect()->rect();
    EXPECT_TRUE(QRectF(w.Plot()->rect()).contains(drawn)) << statistics->text().toStdString();
    EXPECT_GE(drawn.left(), area.left()) << statistics->text().toStdString();
    EXPECT_LE(drawn.right(), area.right() + 1) << statistics->text().toStdString();
    EXPECT_TRUE(statistics->text().endsWith(QString("%1 records").arg(records))) << statistics->text().toStdString();
  }
}

// The statistics line has a strip of its own above the chart area: it
// covers neither the tallest bars nor the limit lines.
TEST(ChartChannels, TheStatisticsLineStandsAboveTheChartArea) {
  ChannelsWindow w;
  user::Click(w.Option(kObcTemp));
  w.Plot()->replot();
  const auto* statistics = w.Plot()->findChild<QCPItemText*>("ChartStatistics");
  ASSERT_TRUE(statistics->visible());
  const QRectF drawn(statistics->topLeft->pixelPosition(), statistics->bottomRight->pixelPosition());
  const QRect area = w.Plot()->axisRect()->rect();
  EXPECT_FALSE(drawn.intersects(area)) << "statistics " << drawn.bottom() << ", chart area from " << area.top();
  EXPECT_GE(drawn.top(), 0);
}

// The legend of several channels lies over the chart area, yet the data
// under it shows through: no pixel of data is paled by a ground under the
// legend (its texts and samples may stand on the data, in their own ink).
TEST(ChartChannels, TheLegendHidesNoData) {
  ChannelsWindow w({.kind = CaptureKind::kKiss, .housekeeping_frames = 300});
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kZpXpCurrent);
  ASSERT_TRUE(w.Plot()->legend->visible());
  const QImage with_legend = w.Plot()->toPixmap().toImage();
  const QRect legend = w.Plot()->legend->outerRect();
  w.Plot()->legend->setVisible(false);
  const QImage without_legend = w.Plot()->toPixmap().toImage();
  w.Plot()->legend->setVisible(true);

  const QColor background = without_legend.pixelColor(0, 0);
  int data_under_legend = 0;
  int data_paled = 0;
  for (int y = legend.top() + 1; y < legend.bottom(); ++y) {
    for (int x = legend.left() + 1; x < legend.right(); ++x) {
      const QColor drawn = without_legend.pixelColor(x, y);
      if (drawn == background || drawn.lightness() > 200) continue;  // ground and grid
      ++data_under_legend;
      data_paled += with_legend.pixelColor(x, y).lightness() > drawn.lightness() + 30;
    }
  }
  ASSERT_GT(data_under_legend, 20);
  EXPECT_EQ(data_paled, 0) << "of " << data_under_legend;
}

TEST(ChartChannels, SeveralChannelsAreLinesInBarMode) {
  ChannelsWindow w;
  user::Click(w.Option(kSysVoltage));
  w.CtrlClick(kDepVoltage);
  HistoryChart& chart = *w.window.findChild<HistoryChart*>();
  EXPECT_TRUE(chart.BarMode());
  EXPECT_FALSE(chart.ShowsBars());
}

}  // namespace
}  // namespace zk5
