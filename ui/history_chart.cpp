#include "ui/history_chart.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QGroupBox>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ui/record_axis_ticker.h"

namespace zk5 {
namespace {

// The series setting is the series' pen width in hundredths of a pixel: 1 in
// bar mode, where the bars are drawn without an outline (an antialiased
// outline would hide thin bars and cost a great deal at thousands of bars),
// and 100 in line mode, a line one pixel wide.
constexpr float kBarSeriesSetting = 1;
constexpr float kLineSeriesSetting = 100;

QPen SeriesPen(float setting, const QColor& color) {
  const double width = setting / 100.0;
  return width < 0.5 ? QPen(Qt::NoPen) : QPen(color, width);
}

const QColor kSeriesColor(0, 90, 170);

// Bars that stay cheap to draw however many records there are. While every
// bar is at least a pixel wide they are drawn one by one; once there are more
// bars than pixel columns, each column is filled from 0 to the lowest and
// highest value of the bars that fall into it: the same picture as drawing
// every sub-pixel bar, at a cost set by the chart's width.
class DenseBars : public QCPBars {
 public:
  using QCPBars::QCPBars;

 protected:
  void draw(QCPPainter* painter) override {
    const QCPRange pixels(keyAxis()->coordToPixel(keyAxis()->range().lower),
                          keyAxis()->coordToPixel(keyAxis()->range().upper));
    const int columns = static_cast<int>(pixels.size()) + 1;
    if (dataCount() <= columns) {
      QCPBars::draw(painter);
      return;
    }
    // Per column, the span of values from the bars in it, 0 always included.
    std::vector<QCPRange> spans(static_cast<std::size_t>(columns), QCPRange(0, 0));
    std::vector<bool> used(static_cast<std::size_t>(columns), false);
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
      const int column = static_cast<int>(keyAxis()->coordToPixel(it->key) - pixels.lower);
      if (column < 0 || column >= columns) continue;
      QCPRange& span = spans[static_cast<std::size_t>(column)];
      span.expand(it->value);
      used[static_cast<std::size_t>(column)] = true;
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush());
    for (int column = 0; column < columns; ++column) {
      if (!used[static_cast<std::size_t>(column)]) continue;
      const QCPRange& span = spans[static_cast<std::size_t>(column)];
      const double top = valueAxis()->coordToPixel(span.upper);
      const double bottom = valueAxis()->coordToPixel(span.lower);
      painter->drawRect(QRectF(pixels.lower + column, std::min(top, bottom), 1, std::abs(bottom - top)));
    }
  }
};

// Pixels between the end of the plot's axis and the check box beyond it.
constexpr int kAxisEndToCheck = 4;

// A plot whose record labels are made for the x axis as laid out. QCustomPlot
// makes the ticks before it lays the plot out; when the layout then moves the
// axis (the value labels beside it grew or shrank), the plot is laid out once
// more, with ticks made for the axis where it now lies.
//
// Its context menu opens on a right click, and on the Menu key and Shift+F10
// while the plot has the focus.
class RecordPlot : public QCustomPlot {
 public:
  explicit RecordPlot(QWidget* parent) : QCustomPlot(parent) {
    time_ticker_->setDateTimeSpec(Qt::UTC);
    time_ticker_->setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
  }

  // Check2 lies over the plot's bottom-right corner. The axis ends short of
  // it, so that the last bars and their labels stay clear, and no label is
  // placed under it.
  void LabelRecordsClearOf(const QCheckBox* check) {
    const QRect covered(mapFromParent(check->pos()), check->size());
    QMargins margins = axisRect()->minimumMargins();
    margins.setRight(std::max(margins.right(), width() - covered.left() + kAxisEndToCheck));
    axisRect()->setMinimumMargins(margins);
    record_ticker_.reset(new RecordAxisTicker(xAxis, covered));
    xAxis->setTicker(record_ticker_);
  }

  void LabelRecords() { xAxis->setTicker(record_ticker_); }
  void LabelTimes() { xAxis->setTicker(time_ticker_); }

  void OnMenuRequested(std::function<void(QPoint)> open_menu) { open_menu_ = std::move(open_menu); }

 protected:
  void updateLayout() override {
    QCustomPlot::updateLayout();
    if (xAxis->ticker() == record_ticker_ && record_ticker_->MadeFor() != xAxis->axisRect()->rect())
      QCustomPlot::updateLayout();
  }

  // Some platforms follow the Menu key with a context-menu event of their
  // own; the key has opened the menu already, so that event is passed over.
  void contextMenuEvent(QContextMenuEvent* event) override {
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard && open_menu_) open_menu_(event->pos());
  }

  void keyPressEvent(QKeyEvent* event) override {
    const bool menu_key = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if ((menu_key || shift_f10) && open_menu_) {
      open_menu_(rect().center());
      return;
    }
    QCustomPlot::keyPressEvent(event);
  }

 private:
  QSharedPointer<RecordAxisTicker> record_ticker_;
  QSharedPointer<QCPAxisTickerDateTime> time_ticker_{new QCPAxisTickerDateTime};
  std::function<void(QPoint)> open_menu_;
};

bool AnyRecordHasTime(const RecordStore& store) {
  for (int r = 1; r <= store.RecordCount(); ++r) {
    if (store.RecordAt(r)->HasReceptionTime()) return true;
  }
  return false;
}

// The smallest gap between neighbouring times, in seconds: bars on a time
// axis are as wide as it allows. One second when there is no gap at all.
double SmallestGap(const QVector<double>& sorted_keys) {
  double gap = 0;
  for (qsizetype i = 1; i < sorted_keys.size(); ++i) {
    const double step = sorted_keys[i] - sorted_keys[i - 1];
    if (step > 0 && (gap == 0 || step < gap)) gap = step;
  }
  return gap > 0 ? gap : 1;
}

}  // namespace

HistoryChart::HistoryChart(QGroupBox* frame) : QObject(frame) {
  auto* plot = new RecordPlot(frame);
  plot_ = plot;
  plot_->setObjectName("MSChart1");
  plot_->setGeometry(8, 16, 689, 281);
  plot_->setToolTip("graphical value");
  plot_->setNoAntialiasingOnDrag(true);
  plot_->setBackground(frame->palette().color(QPalette::Window));

  bars_ = new DenseBars(plot_->xAxis, plot_->yAxis);
  bars_->setAntialiased(false);
  bars_->setBrush(kSeriesColor);
  bars_->setWidth(0.8);
  line_ = plot_->addGraph();
  line_->setAntialiased(false);

  mode_check_ = new QCheckBox("B", frame);
  mode_check_->setObjectName("Check2");
  mode_check_->setGeometry(664, 280, 25, 17);
  mode_check_->setChecked(true);
  refill_check_ = new QCheckBox("B", frame);
  refill_check_->setObjectName("Check1");
  refill_check_->setGeometry(664, 304, 25, 17);
  refill_check_->setChecked(true);
  for (QCheckBox* check : {mode_check_, refill_check_}) {
    check->setStyleSheet("QCheckBox { spacing: 2px; } QCheckBox::indicator { width: 11px; height: 11px; }");
    check->raise();
    connect(check, &QCheckBox::clicked, this, &HistoryChart::CheckClicked);
  }
  plot->LabelRecordsClearOf(mode_check_);

  plot_->setFocusPolicy(Qt::StrongFocus);
  context_menu_ = new QMenu(plot_);
  context_menu_->setObjectName("ChartMenu");
  time_axis_action_ = context_menu_->addAction("Time axis (UTC)");
  time_axis_action_->setObjectName("MnuTimeAxis");
  time_axis_action_->setCheckable(true);
  time_axis_action_->setEnabled(false);
  connect(time_axis_action_, &QAction::toggled, this, &HistoryChart::AxisSwitched);
  plot->OnMenuRequested([this](QPoint at) { OpenContextMenu(at); });
}

void HistoryChart::OpenContextMenu(QPoint at) { context_menu_->popup(plot_->mapToGlobal(at)); }

bool HistoryChart::BarMode() const { return mode_check_->isChecked(); }

void HistoryChart::ChartChannelHistory(int channel, const RecordStore& store) {
  const bool bars = BarMode();
  series_ = bars ? static_cast<QCPAbstractPlottable*>(bars_) : line_;
  series_->setPen(SeriesPen(bars ? kBarSeriesSetting : kLineSeriesSetting, kSeriesColor));

  const bool any_time = AnyRecordHasTime(store);
  time_axis_action_->setEnabled(any_time);
  shows_time_axis_ = any_time && time_axis_action_->isChecked();

  const int count = store.RecordCount();
  QVector<double> keys;
  QVector<double> values;
  keys.reserve(count);
  values.reserve(count);
  for (int r = 1; r <= count; ++r) {
    const TelemetryRecord& record = *store.RecordAt(r);
    if (shows_time_axis_ && !record.HasReceptionTime()) continue;
    keys.append(shows_time_axis_ ? static_cast<double>(record.received_ms) / 1000 : r);
    values.append(record.values[static_cast<std::size_t>(channel)]);
  }
  FillSeries(keys, values, bars);

  auto* plot = static_cast<RecordPlot*>(plot_);
  if (shows_time_axis_) {
    plot->LabelTimes();
    std::sort(keys.begin(), keys.end());
    const double gap = SmallestGap(keys);
    bars_->setWidth(0.8 * gap);
    plot_->xAxis->setRange(keys.first() - gap, keys.last() + gap);
  } else {
    plot->LabelRecords();
    bars_->setWidth(0.8);
    plot_->xAxis->setRange(0.5, std::max(count, 1) + 0.5);
  }
  if (!values.isEmpty()) {
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    // Bars grow from 0, so the value axis always holds 0 in bar mode.
    QCPRange range(bars ? std::min(*low, 0.0) : *low, bars ? std::max(*high, 0.0) : *high);
    if (range.size() == 0) range = QCPRange(range.lower - 1, range.upper + 1);
    plot_->yAxis->setRange(range);
    plot_->yAxis->scaleRange(1.05, range.center());
  }
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

// Record numbers come in order; times need not (a batch of captures in any
// order), and the series sorts them.
void HistoryChart::FillSeries(const QVector<double>& keys, const QVector<double>& values, bool bars) {
  const bool sorted = !shows_time_axis_;
  bars_->setVisible(bars);
  line_->setVisible(!bars);
  if (bars) {
    bars_->setData(keys, values, sorted);
    line_->data()->clear();
  } else {
    line_->setData(keys, values, sorted);
    bars_->data()->clear();
  }
}

int HistoryChart::RowCount() const { return series_ ? series_->interface1D()->dataCount() : 0; }

double HistoryChart::RowKey(int row) const { return series_->interface1D()->dataMainKey(row - 1); }

double HistoryChart::RowValue(int row) const { return series_->interface1D()->dataMainValue(row - 1); }

bool HistoryChart::ShowsBars() const { return series_ == bars_; }

}  // namespace zk5
