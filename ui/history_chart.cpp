#include "ui/history_chart.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <algorithm>
#include <cmath>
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
class RecordPlot : public QCustomPlot {
 public:
  using QCustomPlot::QCustomPlot;

  // Check2 lies over the plot's bottom-right corner. The axis ends short of
  // it, so that the last bars and their labels stay clear, and no label is
  // placed under it.
  void LabelRecordsClearOf(const QCheckBox* check) {
    const QRect covered(mapFromParent(check->pos()), check->size());
    QMargins margins = axisRect()->minimumMargins();
    margins.setRight(std::max(margins.right(), width() - covered.left() + kAxisEndToCheck));
    axisRect()->setMinimumMargins(margins);
    ticker_.reset(new RecordAxisTicker(xAxis, covered));
    xAxis->setTicker(ticker_);
  }

 protected:
  void updateLayout() override {
    QCustomPlot::updateLayout();
    if (ticker_ && ticker_->MadeFor() != xAxis->axisRect()->rect()) QCustomPlot::updateLayout();
  }

 private:
  QSharedPointer<RecordAxisTicker> ticker_;
};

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
}

bool HistoryChart::BarMode() const { return mode_check_->isChecked(); }

void HistoryChart::ChartChannelHistory(int channel, const RecordStore& store) {
  const bool bars = BarMode();
  series_ = bars ? static_cast<QCPAbstractPlottable*>(bars_) : line_;
  series_->setPen(SeriesPen(bars ? kBarSeriesSetting : kLineSeriesSetting, kSeriesColor));

  const int count = store.RecordCount();
  QVector<double> keys(count);
  QVector<double> values(count);
  for (int r = 1; r <= count; ++r) {
    keys[r - 1] = r;
    values[r - 1] = store.RecordAt(r)->values[static_cast<std::size_t>(channel)];
  }
  bars_->setVisible(bars);
  line_->setVisible(!bars);
  if (bars) {
    bars_->setData(keys, values, true);
    line_->data()->clear();
  } else {
    line_->setData(keys, values, true);
    bars_->data()->clear();
  }

  plot_->xAxis->setRange(0.5, std::max(count, 1) + 0.5);
  if (count > 0) {
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    // Bars grow from 0, so the value axis always holds 0 in bar mode.
    QCPRange range(bars ? std::min(*low, 0.0) : *low, bars ? std::max(*high, 0.0) : *high);
    if (range.size() == 0) range = QCPRange(range.lower - 1, range.upper + 1);
    plot_->yAxis->setRange(range);
    plot_->yAxis->scaleRange(1.05, range.center());
  }
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

int HistoryChart::RowCount() const { return series_ ? series_->interface1D()->dataCount() : 0; }

double HistoryChart::RowKey(int row) const { return series_->interface1D()->dataMainKey(row - 1); }

double HistoryChart::RowValue(int row) const { return series_->interface1D()->dataMainValue(row - 1); }

bool HistoryChart::ShowsBars() const { return series_ == bars_; }

}  // namespace zk5
