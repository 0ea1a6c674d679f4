#include "ui/history_chart.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <algorithm>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/range_statistics.h"
#include "core/reception_time.h"
#include "export/chart_csv.h"
#include "export/number_format.h"
#include "ui/text_fit.h"

namespace zk5 {
namespace {

// How a series is stroked: bars without an outline (an antialiased outline
// would hide thin bars and cost a great deal at thousands of bars), lines
// one pixel wide.
enum class SeriesStroke { kNone, kOnePixel };

QPen StrokePen(SeriesStroke stroke, const QColor& color) {
  return stroke == SeriesStroke::kNone ? QPen(Qt::NoPen) : QPen(color, 1.0);
}

const QColor kSeriesColor(0, 90, 170);
// The colours of the charted channels, in the order they were added.
const QColor kChannelColors[HistoryChart::kMaxChannels] = {kSeriesColor, QColor(220, 100, 0), QColor(0, 140, 60),
                                                           QColor(160, 40, 160)};
// The dashed lines of a channel's limits.
const QColor kYellowLimitLine(215, 160, 0);
const QColor kRedLimitLine(210, 0, 0);

// Series keys come in order.
constexpr bool kSorted = true;

// The point a plottable's data container keeps (QCPBarsData, QCPGraphData).
template <class Container>
using PointOf = std::remove_reference_t<decltype(*std::declval<Container&>().begin())>;

// Builds the points of an empty plottable as the plottable keeps them, which
// it takes over without a copy (its setData would copy each array twice).
template <class Container>
void SetPoints(Container& data, const ChannelSeries& series) {
  QVector<PointOf<Container>> points;
  points.reserve(static_cast<int>(series.size()));
  for (std::size_t i = 0; i < series.size(); ++i)
    points.append(PointOf<Container>(series.KeyOf(i), series.values[i]));
  data.set(points, kSorted);
}

// Drops the points from `kept` on: they are given the largest key, so that
// the plottable's own removal (which finds them by key) takes exactly them.
template <class Container>
void DropPointsFrom(Container& data, int kept) {
  if (kept == 0) return data.clear();
  for (auto point = data.begin() + kept; point != data.end(); ++point)
    point->key = std::numeric_limits<double>::infinity();
  data.removeAfter((data.begin() + (kept - 1))->key);
}

// Gives the plottable's data the series' points. The points it holds are
// overwritten where they lie, and those beyond the series dropped or the
// series' further points added at the end: a new array of a million points
// costs its pages, tens of milliseconds on some machines, where channels of
// differing numbers of points (a figure's gaps) mostly reuse the one held.
template <class Container>
void FillData(Container& data, const ChannelSeries& series) {
  const auto count = static_cast<int>(series.size());
  if (data.isEmpty()) return SetPoints(data, series);
  const int overwritten = std::min(count, data.size());
  auto point = data.begin();
  for (int i = 0; i < overwritten; ++i, ++point) {
    point->key = series.KeyOf(static_cast<std::size_t>(i));
    point->value = series.values[static_cast<std::size_t>(i)];
  }
  if (overwritten < data.size()) return DropPointsFrom(data, overwritten);
  // One by one at the end, which the plottable keeps in key order as given.
  for (std::size_t i = static_cast<std::size_t>(overwritten); i < series.size(); ++i)
    data.add(PointOf<Container>(series.KeyOf(i), series.values[i]));
}

// "#12", and the record's time where it has one: "#12 2026-12-13 01:02:03".
std::string RecordAndTime(int record, const RecordStore& store, bool with_time) {
  std::string text = "#" + std::to_string(record);
  const std::int64_t time = store.ReceivedMsAt(record);
  if (with_time && time != kUnknownTime) text += " " + FormatUtcTime(time, ' ').substr(0, 19);
  return text;
}

// The visible range's statistics in one line, with the times of the minimum
// and maximum where the records have them, or without.
std::string StatisticsLine(const RangeStatistics& stats, const RecordStore& store, const std::string& separator,
                           bool with_times) {
  const auto value = [&separator](double v) { return FormatFixed2(v, separator); };
  return "min " + value(stats.minimum) + " (" + RecordAndTime(stats.minimum_record, store, with_times) + ")   max " +
         value(stats.maximum) + " (" + RecordAndTime(stats.maximum_record, store, with_times) + ")   mean " +
         value(stats.mean) + "   last " + value(stats.last) + "   " + std::to_string(stats.count) + " records";
}

// A 0 of a table channel whose raw 0 means no reading is no value; figures
// and derived channels have no such 0.
bool ZeroIsNoReading(int channel) {
  return channel < kChannelCount && ChannelTable[static_cast<std::size_t>(channel)].calibration.zero_is_no_reading;
}

}  // namespace

HistoryChart::HistoryChart(QWidget* host, std::string decimal_separator, ChartPlacement placement)
    : QObject(host), decimal_separator_(std::move(decimal_separator)) {
  BuildPlot(host, placement);
  BuildChecks(host, placement);
  BuildContextMenu(placement);
  plot_->OnViewChanged([this] {
    ShowStatistics();
    FollowVisibleData();
  });
  // The axes of further units narrow the chart only when it is laid out.
  plot_->OnLaidOut([this] {
    if (statistics_label_ != nullptr && statistics_label_->visible()) FitStatisticsLine();
  });
  BuildStatisticsLabel();
}

// The plot (over the main window's frame, or for its window to lay out),
// its legend, and the two series of the first channel: bars and a line.
void HistoryChart::BuildPlot(QWidget* host, ChartPlacement placement) {
  plot_ = new RecordPlot(host);
  plot_->setObjectName("MSChart1");
  if (placement == ChartPlacement::kMainFrame) plot_->setGeometry(8, 16, 689, 281);
  plot_->setToolTip("graphical value");
  plot_->setNoAntialiasingOnDrag(true);
  plot_->setBackground(host->palette().color(QPalette::Window));
  plot_->setAutoAddPlottableToLegend(false);
  plot_->setFocusPolicy(Qt::StrongFocus);
  QFont legend_font = plot_->legend->font();
  legend_font.setPointSizeF(7.5);
  plot_->legend->setFont(legend_font);
  // The legend lies over the data at the top right: it is see-through, so
  // that it hides none of it.
  plot_->legend->setBrush(Qt::NoBrush);
  plot_->legend->setBorderPen(QPen(QColor(0, 0, 0, 60)));

  bars_ = new DenseBars(plot_->xAxis, plot_->yAxis);
  bars_->setAntialiased(false);
  bars_->setBrush(kSeriesColor);
  bars_->setWidth(0.8);
  line_ = new DenseLine(plot_->xAxis, plot_->yAxis);
  line_->setAntialiased(false);
}

// In the main frame, Check2 and Check1 over the plot's bottom-right corner;
// the record labels keep clear of Check2. In a window of its own, a bars
// check for the window to lay out beside the plot.
void HistoryChart::BuildChecks(QWidget* host, ChartPlacement placement) {
  if (placement == ChartPlacement::kOwnWindow) {
    mode_check_ = new QCheckBox("Bars", host);
    mode_check_->setObjectName("Check2");
    mode_check_->setChecked(true);
    mode_check_->setToolTip("Ticked: bars; not ticked: a line");
    connect(mode_check_, &QCheckBox::clicked, this, &HistoryChart::CheckClicked);
    plot_->LabelRecords();
    return;
  }
  mode_check_ = new QCheckBox("B", host);
  mode_check_->setObjectName("Check2");
  mode_check_->setGeometry(664, 280, 25, 17);
  mode_check_->setChecked(true);
  mode_check_->setAccessibleName("bar chart");
  refill_check_ = new QCheckBox("B", host);
  refill_check_->setObjectName("Check1");
  refill_check_->setGeometry(664, 304, 25, 17);
  refill_check_->setChecked(true);
  refill_check_->setAccessibleName("redraw chart");
  mode_check_->setToolTip("Ticked: bars; not ticked: a line");
  for (QCheckBox* check : {mode_check_, refill_check_}) {
    check->setStyleSheet("QCheckBox { spacing: 2px; } QCheckBox::indicator { width: 11px; height: 11px; }");
    check->raise();
    connect(check, &QCheckBox::clicked, this, &HistoryChart::CheckClicked);
  }
  plot_->LabelRecordsClearOf(mode_check_);
}

// The time axis, on the main window's chart the new window and the X-Y
// plot, then the save and copy actions.
void HistoryChart::BuildContextMenu(ChartPlacement placement) {
  context_menu_ = new QMenu(plot_);
  context_menu_->setObjectName("ChartMenu");
  time_axis_action_ = context_menu_->addAction("Time axis (UTC)");
  time_axis_action_->setObjectName("MnuTimeAxis");
  time_axis_action_->setCheckable(true);
  time_axis_action_->setEnabled(false);
  connect(time_axis_action_, &QAction::toggled, this, &HistoryChart::AxisSwitched);
  if (placement == ChartPlacement::kMainFrame) AddWindowActions();
  saving_ = new ChartSaving(
      plot_, context_menu_, [this] { return store_ != nullptr; }, [this] { return VisibleDataCsv(); },
      [this] { return charted_names_; });
  connect(saving_, &ChartSaving::Saved, this, &HistoryChart::Saved);
  plot_->OnMenuRequested([this](QPoint at) { OpenContextMenu(at); });
}

void HistoryChart::AddWindowActions() {
  context_menu_->addSeparator();
  QAction* new_window = context_menu_->addAction("Open in a new window");
  new_window->setObjectName("MnuChartWindow");
  connect(new_window, &QAction::triggered, this, &HistoryChart::NewWindowWanted);
  QAction* xy_plot = context_menu_->addAction("X-Y Plot...");
  xy_plot->setObjectName("MnuXyPlot");
  connect(xy_plot, &QAction::triggered, this, &HistoryChart::XyPlotWanted);
}

// A small line in a strip of its own above the chart area, from its left
// edge: it covers neither the data nor the limit lines.
void HistoryChart::BuildStatisticsLabel() {
  statistics_label_ = new QCPItemText(plot_);
  statistics_label_->setObjectName("ChartStatistics");
  statistics_label_->setClipToAxisRect(false);
  statistics_label_->position->setType(QCPItemPosition::ptAxisRectRatio);
  statistics_label_->position->setCoords(0, 0);
  statistics_label_->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
  statistics_label_->setPadding(QMargins(3, 1, 3, 1));
  statistics_font_ = statistics_label_->font();
  statistics_font_.setPointSizeF(7.5);
  statistics_label_->setFont(statistics_font_);
  statistics_label_->setVisible(false);
  const QMargins padding = statistics_label_->padding();
  // The strip is a pixel taller than the line, for the rounding of its box.
  const int strip_height = QFontMetrics(statistics_font_).height() + padding.top() + padding.bottom() + 1;
  QMargins margins = plot_->axisRect()->minimumMargins();
  margins.setTop(strip_height);
  plot_->axisRect()->setMinimumMargins(margins);
}

// The records in view, as "Save data as CSV..." writes them.
std::string HistoryChart::VisibleDataCsv() const {
  const QCPRange shown = plot_->xAxis->range();
  return ChartRangeCsv(channel_series_, shown.lower, shown.upper, analysis_->Name(channel_), *store_,
                       decimal_separator_);
}

void HistoryChart::OpenContextMenu(QPoint at) { context_menu_->popup(plot_->mapToGlobal(at)); }

bool HistoryChart::BarMode() const { return mode_check_->isChecked(); }

void HistoryChart::ChartChannelHistory(int channel, const RecordStore& store) { ChartChannels({channel}, store); }

void HistoryChart::ChartChannels(const std::vector<int>& channels, const RecordStore& store) {
  ChartChannels(channels, store, table_channels_);
}

void HistoryChart::ChartChannels(const std::vector<int>& channels, const RecordStore& store,
                                 AnalysisChannels& analysis) {
  store_ = &store;
  analysis_ = &analysis;
  channel_ = channels.front();
  channels_ = channels;
  const bool was_time_axis = shows_time_axis_;
  OfferTimeAxis(store);
  const SeriesKey key = shows_time_axis_ ? SeriesKey::kReceptionTime : SeriesKey::kRecordNumber;
  FillFirstChannel(key, BarMode() && channels.size() == 1);
  FillMoreChannels(channels, key);
  ShowLegend(channels);
  SpanRecords(shows_time_axis_ == was_time_axis);
  ShowStatistics();
  FollowVisibleData();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

// "Time axis (UTC)" is offered while the records have times; the records go
// on the time axis while it is offered and ticked.
void HistoryChart::OfferTimeAxis(const RecordStore& store) {
  const bool any_time = store.AnyReceptionTime();
  time_axis_action_->setEnabled(any_time);
  shows_time_axis_ = any_time && time_axis_action_->isChecked();
}

// The first channel in the one-channel colour, as bars or as a line; the
// other series is emptied and hidden.
void HistoryChart::FillFirstChannel(SeriesKey key, bool bars) {
  channel_series_ = SeriesOf(channel_, key);
  series_ = bars ? static_cast<QCPAbstractPlottable*>(bars_) : line_;
  series_->setPen(StrokePen(bars ? SeriesStroke::kNone : SeriesStroke::kOnePixel, kSeriesColor));
  bars_->setVisible(bars);
  line_->setVisible(!bars);
  bars_->LeaveOutZeros(ZeroIsNoReading(channel_));
  line_->LeaveOutZeros(ZeroIsNoReading(channel_));
  if (bars) {
    line_->data()->clear();
    FillData(*bars_->data(), channel_series_);
  } else {
    bars_->data()->clear();
    FillData(*line_->data(), channel_series_);
  }
}

// One line for each channel after the first, on the left y axis when its
// unit is the first channel's, else on a right one: the first other unit on
// the right y axis (shown only then), each further unit on an axis of its
// own beyond it.
void HistoryChart::FillMoreChannels(const std::vector<int>& channels, SeriesKey key) {
  RemoveMoreChannels();
  UnitAxes unit_axes{{analysis_->Unit(channels.front()), plot_->yAxis}};
  for (std::size_t i = 1; i < channels.size(); ++i) {
    auto* line = new DenseLine(plot_->xAxis, UnitAxis(analysis_->Unit(channels[i]), kChannelColors[i], unit_axes));
    line->setAntialiased(false);
    line->LeaveOutZeros(ZeroIsNoReading(channels[i]));
    line->setPen(StrokePen(SeriesStroke::kOnePixel, kChannelColors[i]));
    const ChannelSeries& series = more_series_.emplace_back(SeriesOf(channels[i], key));
    FillData(*line->data(), series);
    more_lines_.push_back(line);
  }
  plot_->yAxis2->setVisible(unit_axes.size() > 1);
}

// The channel's values of the records that have one.
ChannelSeries HistoryChart::SeriesOf(int channel, SeriesKey key) const {
  return SeriesOfColumn(analysis_->Column(channel, *store_), *store_, key);
}

// "bus sys voltage (V)", or the name alone for a channel without a unit.
QString HistoryChart::LegendName(int channel) const {
  const QString name = QString::fromStdString(analysis_->Name(channel));
  const std::string unit = analysis_->Unit(channel);
  return unit.empty() ? name : QString("%1 (%2)").arg(name, QString::fromStdString(unit));
}

// The lines of the channels after the first go, and the axes beyond the
// second with them.
void HistoryChart::RemoveMoreChannels() {
  for (QCPGraph* line : more_lines_) plot_->removeGraph(line);
  more_lines_.clear();
  more_series_.clear();
  for (QCPAxis* axis : more_axes_) plot_->axisRect()->removeAxis(axis);
  more_axes_.clear();
}

// The value axis of a unit among those given out so far, or the next one,
// its labels in the colour of the channel it is given out for: on the right
// the colours tell the axes apart.
QCPAxis* HistoryChart::UnitAxis(const std::string& unit, const QColor& color, UnitAxes& unit_axes) {
  for (const auto& [given_unit, axis] : unit_axes) {
    if (given_unit == unit) return axis;
  }
  QCPAxis* axis = plot_->yAxis2;
  if (unit_axes.size() > 1) {
    axis = plot_->axisRect()->addAxis(QCPAxis::atRight);
    axis->grid()->setVisible(false);
    axis->setTickLabelFont(plot_->yAxis2->tickLabelFont());
    more_axes_.push_back(axis);
  }
  axis->setTickLabelColor(color);
  unit_axes.emplace_back(unit, axis);
  return axis;
}

// The legend names the channels while there are several.
void HistoryChart::ShowLegend(const std::vector<int>& channels) {
  QStringList names;
  for (const int channel : channels) names << LegendName(channel);
  charted_names_ = names.join(", ");
  plot_->legend->clearItems();
  plot_->legend->setVisible(channels.size() > 1);
  series_->setName(LegendName(channels.front()));
  series_->addToLegend();
  for (std::size_t i = 0; i < more_lines_.size(); ++i) {
    more_lines_[i]->setName(LegendName(channels[i + 1]));
    more_lines_[i]->addToLegend();
  }
}

// The x axis over all records, by number or by time; a zoomed view stays
// where RangeAfterRefill keeps it.
void HistoryChart::SpanRecords(bool same_axis) {
  const RecordExtent extent = shows_time_axis_ ? TimeExtent() : RecordNumberExtent(store_->RecordCount());
  bars_->setWidth(extent.bar_width);
  plot_->SpanRecords(extent, shows_time_axis_, same_axis);
}

// The time axis spans every record with a time: the first channel's keys
// where it has a value in each record, as a table channel has.
RecordExtent HistoryChart::TimeExtent() const {
  if (analysis_->KindOf(channel_) == AnalysisChannels::Kind::kTable) return ReceptionTimeExtent(channel_series_.keys);
  return ReceptionTimeExtent(ChannelSeriesOf(*store_, 0, SeriesKey::kReceptionTime).keys);
}

// Unless the user zoomed the y axis, each y axis spans the values of the
// visible records of its channels (the first channel's from the statistics
// just taken), with a margin.
void HistoryChart::FollowVisibleData() {
  if (store_ != nullptr && store_->RecordCount() == 0) {
    ShowEmptyValueAxes();
    return;
  }
  if (plot_->YZoomed() || !statistics_) return;
  std::vector<std::pair<QCPAxis*, QCPRange>> spans{{plot_->yAxis, {statistics_->minimum, statistics_->maximum}}};
  const QCPRange shown = plot_->xAxis->range();
  for (std::size_t i = 0; i < more_lines_.size(); ++i) {
    const std::optional<RangeStatistics> stats = StatisticsBetween(more_series_[i], shown.lower, shown.upper);
    if (!stats) continue;
    const QCPRange span(stats->minimum, stats->maximum);
    QCPAxis* axis = more_lines_[i]->valueAxis();
    const auto same_axis = [axis](const auto& axis_span) { return axis_span.first == axis; };
    const auto spanned = std::find_if(spans.begin(), spans.end(), same_axis);
    if (spanned == spans.end()) {
      spans.emplace_back(axis, span);
    } else {
      spanned->second.expand(span);
    }
  }
  for (const auto& [axis, span] : spans) SpanValueAxis(axis, span);
}

// With no record there is no value to span: every y axis shows 0 to 1, not
// the values of records that are gone.
void HistoryChart::ShowEmptyValueAxes() {
  for (QCPAxis* axis : plot_->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) axis->setRange(0, 1);
}

// Bars grow from 0, so in bar mode the axis holds 0.
void HistoryChart::SpanValueAxis(QCPAxis* axis, QCPRange range) const {
  if (ShowsBars()) range.expand(0);
  if (range.size() == 0) range = QCPRange(range.lower - 1, range.upper + 1);
  axis->setRange(range);
  axis->scaleRange(1.05, range.center());
}

void HistoryChart::ShowStatistics() {
  statistics_ = VisibleStatistics();
  statistics_label_->setVisible(statistics_.has_value());
  if (!statistics_) return;
  for (const bool with_times : {true, false}) {
    statistics_lines_[with_times ? 0 : 1] =
        QString::fromStdString(StatisticsLine(*statistics_, *store_, decimal_separator_, with_times));
  }
  FitStatisticsLine();
}

// The statistics line within the chart's width: set smaller where it is too
// long, and without the times where even the smallest size is too long.
void HistoryChart::FitStatisticsLine() {
  const QMargins padding = statistics_label_->padding();
  const int room = plot_->axisRect()->width() - padding.left() - padding.right();
  QFont font;
  for (const QString& text : statistics_lines_) {
    font = FontToFit(statistics_font_, text, room);
    statistics_label_->setText(text);
    if (TextWidth(font, text) <= room) break;
  }
  statistics_label_->setFont(font);
}

// From the chart's own copy of the values: a range of three arrays, not of
// the records (at a million records, reading the records themselves took
// most of a zoom step).
std::optional<RangeStatistics> HistoryChart::VisibleStatistics() const {
  const QCPRange shown = plot_->xAxis->range();
  return StatisticsBetween(channel_series_, shown.lower, shown.upper);
}

void HistoryChart::ShowLimits(const ChannelLimits& limits) {
  for (QCPItemStraightLine* line : limit_lines_) plot_->removeItem(line);
  limit_lines_.clear();
  const std::pair<std::optional<double>, QColor> bounds[] = {{limits.red_low, kRedLimitLine},
                                                             {limits.yellow_low, kYellowLimitLine},
                                                             {limits.yellow_high, kYellowLimitLine},
                                                             {limits.red_high, kRedLimitLine}};
  for (const auto& [bound, color] : bounds) {
    if (!bound) continue;
    auto* line = new QCPItemStraightLine(plot_);
    line->point1->setCoords(0, *bound);
    line->point2->setCoords(1, *bound);
    line->setPen(QPen(color, 1, Qt::DashLine));
    limit_lines_.push_back(line);
  }
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<double> HistoryChart::LimitLines() const {
  std::vector<double> values;
  for (const QCPItemStraightLine* line : limit_lines_) values.push_back(line->point1->coords().y());
  return values;
}

QCPRange HistoryChart::VisibleRange() const { return plot_->xAxis->range(); }

void HistoryChart::ShowRange(const QCPRange& range) { plot_->ShowX(range); }

int HistoryChart::RowCount() const { return series_ ? series_->interface1D()->dataCount() : 0; }

double HistoryChart::RowKey(int row) const { return series_->interface1D()->dataMainKey(row - 1); }

double HistoryChart::RowValue(int row) const { return series_->interface1D()->dataMainValue(row - 1); }

bool HistoryChart::ShowsBars() const { return series_ == bars_; }

}  // namespace zk5
