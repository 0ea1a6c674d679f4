#include "ui/history_chart.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/main_window.h"
#include "ui/record_plot.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

struct LoadedWindow {
  explicit LoadedWindow(int records) {
    const std::string path =
        dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = records}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    if (records > 0) window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
  }
  HistoryChart& Chart() { return *window.findChild<HistoryChart*>(); }
  QCheckBox* Check(const char* name) { return window.findChild<QCheckBox*>(name); }
  // Check1 lies on the chart frame's bottom edge: only its top row can be hit.
  void ClickCheck(const char* name) {
    QCheckBox* check = Check(name);
    user::Click(check, {}, std::string_view(name) == "Check1" ? QPoint(5, 0) : check->rect().center());
  }

  void ExpectRowsOfChannel(int channel) {
    const RecordStore& store = window.Session().Store();
    ASSERT_EQ(Chart().RowCount(), store.RecordCount());
    for (int r = 1; r <= store.RecordCount(); ++r) {
      EXPECT_EQ(Chart().RowKey(r), r);
      EXPECT_EQ(Chart().RowValue(r), store.ValueAt(r, channel)) << r;
    }
  }

  TempDir dir;
  MainWindow window;
};

TEST(HistoryChart, ChartsThePacketCounterOfEveryRecordAfterALoad) {
  LoadedWindow w(17);
  EXPECT_TRUE(w.Chart().ShowsBars());
  w.ExpectRowsOfChannel(1);

  user::Click(w.window.findChild<QRadioButton*>(ControlName("Option1", 3)));
  w.ExpectRowsOfChannel(3);
}

TEST(HistoryChart, ModeCheckSwitchesBetweenBarsAndLine) {
  LoadedWindow w(17);
  w.ClickCheck("Check2");
  EXPECT_FALSE(w.Chart().ShowsBars());
  w.ExpectRowsOfChannel(1);

  w.ClickCheck("Check1");  // refills in the same mode
  EXPECT_FALSE(w.Chart().ShowsBars());
  w.ExpectRowsOfChannel(1);

  w.ClickCheck("Check2");
  EXPECT_TRUE(w.Chart().ShowsBars());
  w.ExpectRowsOfChannel(1);
}

TEST(HistoryChart, BeforeAnyLoadAClickChartsNothing) {
  LoadedWindow w(0);
  w.ClickCheck("Check2");
  EXPECT_EQ(w.window.SelectedChannel(), 0);
  EXPECT_EQ(w.Chart().RowCount(), 0);
  EXPECT_FALSE(w.Chart().ShowsBars());  // refilled, as a line
}

TEST(HistoryChart, ThousandsOfBarsLeaveNoGapsAndFollowTheirValues) {
  QGroupBox frame;
  frame.resize(705, 305);
  HistoryChart chart(&frame);
  RecordStore store;
  for (int r = 1; r <= 5000; ++r)
    fixtures::AppendRecordOf(store, fixtures::CounterFrame(r));  // far more bars than pixel columns
  chart.ChartChannelHistory(1, store);
  QCustomPlot* plot = chart.Plot();
  const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();

  const QColor bar = static_cast<QCPBars*>(plot->plottable(0))->brush().color();
  const QRect area = plot->axisRect()->rect();
  const int above_zero = static_cast<int>(plot->yAxis->coordToPixel(0)) - 1;
  int previous_top = area.bottom();
  for (int x = area.left() + 2; x < area.right() - 2; ++x) {
    ASSERT_EQ(image.pixelColor(x, above_zero), bar) << "no bar in column " << x;
    int top = area.top();
    while (image.pixelColor(x, top) != bar) ++top;
    EXPECT_LE(top, previous_top + 1) << "column " << x << " lower than the one before";
    previous_top = top;
  }
  EXPECT_LT(previous_top, area.top() + area.height() / 10);  // the largest values reach near the top
}

// A chart in a frame of its own, as in the window's chart frame. The frame is
// shown: the plot takes its size when it is shown.
struct BareChart {
  BareChart() {
    frame.resize(705, 305);
    frame.show();
  }

  // Charts `records` records whose channel 1 holds `value`, and draws them.
  QCustomPlot* Drawn(int records, int value) {
    RecordStore store;
    for (int r = 1; r <= records; ++r) fixtures::AppendRecordOf(store, fixtures::CounterFrame(value));
    chart.ChartChannelHistory(1, store);
    chart.Plot()->replot();
    return chart.Plot();
  }

  QGroupBox frame;
  HistoryChart chart{&frame};
};

// What a person sees of the series from record 10 to the tenth from the
// end (clear of the y axis' ticks): at a row halfway up constant bars, how
// many columns no bar covers; down each column of a constant line, how many
// pixels the line takes (the fewest and the most).
struct SeriesInPicture {
  int gaps_between_bars = 0;
  int thinnest_line = 0;
  int thickest_line = 0;
};

SeriesInPicture SeriesIn(QCustomPlot* plot, int records, int value) {
  const QImage image = plot->toPixmap(plot->width(), plot->height()).toImage();
  const QColor series(0, 90, 170);
  const QRect area = plot->axisRect()->rect();
  const int halfway_up = static_cast<int>(plot->yAxis->coordToPixel(value / 2.0));
  SeriesInPicture seen{0, area.height(), 0};
  const int first = static_cast<int>(plot->xAxis->coordToPixel(10));
  const int last = static_cast<int>(plot->xAxis->coordToPixel(records - 10));
  for (int x = first; x <= last; ++x) {
    seen.gaps_between_bars += image.pixelColor(x, halfway_up) != series;
    int line = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) line += image.pixelColor(x, y) == series;
    seen.thinnest_line = std::min(seen.thinnest_line, line);
    seen.thickest_line = std::max(seen.thickest_line, line);
  }
  return seen;
}

// Bars about 3 pixels apart keep gaps between them: they are drawn without
// an outline, which would close the gaps. A line is one pixel wide.
TEST(HistoryChart, BarsHaveNoOutlineAndTheLineIsOnePixelWide) {
  constexpr int kRecords = 200;
  constexpr int kValue = 7;
  BareChart bare;
  const SeriesInPicture bars = SeriesIn(bare.Drawn(kRecords, kValue), kRecords, kValue);
  EXPECT_GT(bars.gaps_between_bars, kRecords / 10);

  user::Click(bare.frame.findChild<QCheckBox*>("Check2"));  // a line
  const SeriesInPicture line = SeriesIn(bare.Drawn(kRecords, kValue), kRecords, kValue);
  EXPECT_EQ(line.thinnest_line, 1);
  EXPECT_EQ(line.thickest_line, 1);
}

// A history far longer than the chart is wide, steady but for one record
// that dips, charted in a shown frame of its own.
struct DenseHistory {
  static constexpr int kRecords = 20000;
  static constexpr int kDipRecord = 12345;
  static constexpr int kSteady = 200;
  static constexpr int kDip = 20;

  DenseHistory() {
    frame.resize(705, 305);
    user::ShowForInput(frame);
    for (int r = 1; r <= kRecords; ++r)
      fixtures::AppendRecordOf(store, fixtures::CounterFrame(r == kDipRecord ? kDip : kSteady));
    chart.ChartChannelHistory(1, store);
  }
  QCustomPlot* Plot() { return chart.Plot(); }
  QImage Picture() { return Plot()->toPixmap(Plot()->width(), Plot()->height()).toImage(); }
  // The columns whose pixel halfway between the dip and the steady value is
  // one that `chosen` picks.
  std::vector<int> ColumnsHalfwayDown(const std::function<bool(const QColor&)>& chosen) {
    const QImage image = Picture();
    const QRect area = Plot()->axisRect()->rect();
    const int halfway = static_cast<int>(Plot()->yAxis->coordToPixel((kSteady + kDip) / 2.0));
    std::vector<int> columns;
    for (int x = area.left() + 2; x < area.right() - 2; ++x)
      if (chosen(image.pixelColor(x, halfway))) columns.push_back(x);
    return columns;
  }
  int DipColumn() { return static_cast<int>(Plot()->xAxis->coordToPixel(kDipRecord)); }
  bool DrewBands(int plottable) {
    const QCPAbstractPlottable* series = Plot()->plottable(plottable);
    if (const auto* bars = dynamic_cast<const DenseBars*>(series)) return bars->DrewBands();
    return dynamic_cast<const DenseLine&>(*series).DrewBands();
  }

  QGroupBox frame;
  HistoryChart chart{&frame};
  RecordStore store;
};

const QColor kSeries(0, 90, 170);

bool NotTheSeriesColour(const QColor& colour) { return colour != kSeries; }
// The series' colour, see-through over the background: blue, where the grid
// is grey.
bool Bluish(const QColor& colour) { return colour.blue() > colour.red() + 40; }

// Bars fill each column up to its lowest reading: only the dip's column
// falls short of the steady value. A line's band reaches down to the dip in
// the dip's column alone.
TEST(HistoryChart, ADipAmongFarMoreRecordsThanColumnsStaysVisible) {
  DenseHistory dense;
  const std::vector<int> short_of_steady = dense.ColumnsHalfwayDown(NotTheSeriesColour);
  EXPECT_TRUE(dense.DrewBands(0));
  ASSERT_EQ(short_of_steady.size(), 1u) << "columns short of the steady value";
  EXPECT_NEAR(short_of_steady.front(), dense.DipColumn(), 1);

  user::Click(dense.frame.findChild<QCheckBox*>("Check2"));  // a line from the next chart on
  dense.chart.ChartChannelHistory(1, dense.store);
  const std::vector<int> reaching_down = dense.ColumnsHalfwayDown(Bluish);
  EXPECT_TRUE(dense.DrewBands(1));
  ASSERT_EQ(reaching_down.size(), 1u) << "columns reaching below the steady value";
  EXPECT_NEAR(reaching_down.front(), dense.DipColumn(), 1);
}

// With the y axis zoomed in far, the bars reach beyond the plot area above
// and below: they fill the area to its edges and nothing beyond them.
TEST(HistoryChart, DenseBarsTallerThanThePlotStayWithinIt) {
  DenseHistory dense;
  const QRect area = dense.Plot()->axisRect()->rect();
  const QPoint middle(area.center().x(),
                      static_cast<int>(dense.Plot()->yAxis->coordToPixel(DenseHistory::kSteady / 2.0)));
  user::Wheel(dense.Plot(), middle, 10, Qt::ShiftModifier);
  const QImage image = dense.Picture();
  EXPECT_TRUE(dense.DrewBands(0));
  EXPECT_EQ(image.pixelColor(middle.x(), area.top()), kSeries);
  EXPECT_EQ(image.pixelColor(middle.x(), area.bottom() - 1), kSeries);
  EXPECT_NE(image.pixelColor(middle.x(), area.top() - 2), kSeries);
  EXPECT_NE(image.pixelColor(middle.x(), area.bottom() + 2), kSeries);
}

// Zoomed in around the dip until records are fewer than columns, the bars are
// drawn one by one again, with gaps between them.
TEST(HistoryChart, ZoomedInUntilRecordsAreFewerThanColumnsBarsReturn) {
  DenseHistory dense;
  const QPoint at_dip(dense.DipColumn(), dense.Plot()->axisRect()->rect().center().y());
  user::Wheel(dense.Plot(), at_dip, 20);  // 20000 * 0.8^20: about 230 records
  const std::vector<int> gaps = dense.ColumnsHalfwayDown(NotTheSeriesColour);
  EXPECT_FALSE(dense.DrewBands(0));
  EXPECT_GT(gaps.size(), 20u);
}

struct RecordLabel {
  double record;
  QRectF rect;  // in the plot
};

// The x-axis labels drawn, each centred on its tick in the band below the axis.
std::vector<RecordLabel> LabelsOf(const QCustomPlot* plot) {
  const QFontMetrics metrics(plot->xAxis->tickLabelFont());
  const QRect axis = plot->axisRect()->rect();
  const QVector<double> ticks = plot->xAxis->tickVector();
  const QVector<QString> texts = plot->xAxis->tickVectorLabels();
  std::vector<RecordLabel> labels;
  for (int i = 0; i < ticks.size(); ++i) {
    if (texts[i].isEmpty()) continue;
    EXPECT_EQ(texts[i], QString::number(ticks[i], 'f', 0));
    const double width = metrics.horizontalAdvance(texts[i]);
    labels.push_back({ticks[i], QRectF(plot->xAxis->coordToPixel(ticks[i]) - width / 2, axis.bottom() + 1, width,
                                       plot->height() - axis.bottom() - 1)});
  }
  return labels;
}

QRectF RectInPlot(const QWidget* control, const QCustomPlot* plot) {
  return QRectF(plot->mapFrom(plot->window(), control->mapTo(control->window(), QPoint(0, 0))), control->size());
}

bool IsOneTwoFiveStep(double step) {
  const double magnitude = std::pow(10, std::floor(std::log10(step)));
  const double mantissa = step / magnitude;
  return mantissa == 1 || mantissa == 2 || mantissa == 5;
}

// The next smaller step of 1, 2, 5, 10, 20, 50, ...
double FinerStep(double step) {
  const double magnitude = std::pow(10, std::floor(std::log10(step)));
  const double mantissa = step / magnitude;
  return mantissa == 1 ? magnitude / 2 : mantissa == 2 ? magnitude : 2 * magnitude;
}

TEST(HistoryChart, LabelsEveryRecordWhileTheLabelsFitElseRecordOneAndANiceStep) {
  struct Case {
    int records;
    bool every_record;
  };
  const Case cases[] = {{1, true}, {8, true}, {17, true}, {100, false}, {10'000, false}, {1'000'000, false}};
  for (const auto& [records, every_record] : cases) {
    SCOPED_TRACE(records);
    BareChart bare;
    const QCustomPlot* plot = bare.Drawn(records, 7);
    const std::vector<RecordLabel> labels = LabelsOf(plot);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().record, 1);
    EXPECT_LT(plot->xAxis->tickVector().size(), 100);  // the ticks are made for the room, not per record

    if (every_record) {
      ASSERT_EQ(static_cast<int>(labels.size()), records);
      for (int r = 1; r <= records; ++r) EXPECT_EQ(labels[static_cast<std::size_t>(r - 1)].record, r);
      continue;
    }
    // Past record 1 the labels are multiples of one 1-2-5 step, and the next
    // finer step would crowd them: its labels would come closer than their width.
    ASSERT_GE(labels.size(), 3u);
    const double step = labels[2].record - labels[1].record;
    EXPECT_TRUE(IsOneTwoFiveStep(step)) << step;
    double widest = 0;
    for (std::size_t i = 1; i < labels.size(); ++i) {
      EXPECT_EQ(std::fmod(labels[i].record, step), 0) << labels[i].record;
      if (i >= 2) {
        EXPECT_EQ(labels[i].record - labels[i - 1].record, step);
      }
      widest = std::max(widest, labels[i].rect.width());
    }
    const double pixels_per_record = plot->xAxis->coordToPixel(2) - plot->xAxis->coordToPixel(1);
    EXPECT_LT(FinerStep(step) * pixels_per_record, widest + 8) << "step " << step << " is coarser than needed";
  }
}

TEST(HistoryChart, RecordLabelsNeitherOverlapNorLeaveThePlotNorLieUnderTheModeCheck) {
  for (const int records : {1, 8, 10, 17, 60, 100, 999, 10'000, 1'000'000}) {
    SCOPED_TRACE(records);
    BareChart bare;
    const QCustomPlot* plot = bare.Drawn(records, 7);
    const QRectF check = RectInPlot(bare.frame.findChild<QCheckBox*>("Check2"), plot);
    const std::vector<RecordLabel> labels = LabelsOf(plot);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const QRectF& rect = labels[i].rect;
      EXPECT_TRUE(QRectF(plot->rect()).contains(rect)) << labels[i].record;
      EXPECT_FALSE(rect.intersects(check)) << labels[i].record;
      if (i > 0) {
        EXPECT_LT(labels[i - 1].rect.right(), rect.left()) << labels[i].record;
      }
    }
  }
}

// The value labels beside the axis widen with the values and push the axis
// right; the record labels are then fitted to the axis where it now lies, as
// on a chart that has only ever shown the wide values.
TEST(HistoryChart, RecordLabelsFollowTheAxisWhenTheValueLabelsWiden) {
  for (int records = 20; records <= 60; ++records) {
    SCOPED_TRACE(records);
    BareChart narrow_first;
    narrow_first.Drawn(records, 7);
    const QCustomPlot* widened = narrow_first.Drawn(records, 65535);
    BareChart wide_only;
    wide_only.Drawn(records, 65535);
    const QCustomPlot* settled = wide_only.Drawn(records, 65535);
    ASSERT_EQ(widened->axisRect()->rect(), settled->axisRect()->rect());
    EXPECT_EQ(widened->xAxis->tickVectorLabels(), settled->xAxis->tickVectorLabels());
  }
}

// What a person sees of the check boxes: Check2 whole, over the chart's
// bottom-right corner; of Check1 only the top pixel row, on the frame's edge.
TEST(HistoryChart, CheckBoxesSitOnTheFrameEdge) {
  LoadedWindow w(0);
  const QGroupBox* frame = w.window.findChild<QGroupBox*>("Frame1");
  const QRect inside = frame->rect();
  EXPECT_EQ(w.Check("Check2")->geometry().intersected(inside), w.Check("Check2")->geometry());
  EXPECT_TRUE(w.Check("Check2")->geometry().intersects(w.Chart().Plot()->geometry()));
  EXPECT_EQ(w.Check("Check1")->geometry().intersected(inside).height(), 1);
}

}  // namespace
}  // namespace zk5
