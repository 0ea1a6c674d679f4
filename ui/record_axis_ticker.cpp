#include "ui/record_axis_ticker.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zk5 {
namespace {

// Pixels kept clear between neighbouring labels.
constexpr double kLabelGap = 6;

// The smallest of 1, 2, 5, 10, 20, 50, ... records that is at least `needed`
// pixels long, or the first that spans all `records`.
double SmallestStepOfLength(double needed, double pixels_per_record, double records) {
  for (double magnitude = 1;; magnitude *= 10) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * magnitude;
      if (step * pixels_per_record >= needed || step >= records) return step;
    }
  }
}

// Measured as QCustomPlot measures a tick label to centre it on its tick.
double TickLabelWidth(const QCPAxis& axis, const QString& label) {
  return QFontMetrics(axis.tickLabelFont()).boundingRect(0, 0, 0, 0, Qt::TextDontClip, label).width();
}

// Where the label of `tick` stands: centred under it, in the band below the
// axis rectangle.
QRectF TickLabelRect(const QCPAxis& axis, double tick, double width) {
  const QRect axis_rect = axis.axisRect()->rect();
  const int band_height = axis.parentPlot()->viewport().bottom() - axis_rect.bottom();
  return {axis.coordToPixel(tick) - width / 2, axis_rect.bottom() + 1.0, width, static_cast<double>(band_height)};
}

// Whether a label lies inside the plot and off the covered rectangle.
bool OnPlotAndUncovered(const QCPAxis& axis, const QRectF& label, QRect covered) {
  const QRect plot = axis.parentPlot()->viewport();
  return label.left() >= plot.left() && label.right() <= plot.right() && !label.intersects(covered);
}

}  // namespace

TimeAxisTicker::TimeAxisTicker(const QCPAxis* axis, QRect covered) : axis_(axis), covered_(covered) {
  setDateTimeSpec(Qt::UTC);
  setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
}

QVector<QString> TimeAxisTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale,
                                                   QChar format_char, int precision) {
  QVector<QString> labels = QCPAxisTickerDateTime::createLabelVector(ticks, locale, format_char, precision);
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const QRectF rect = TickLabelRect(*axis_, ticks[i], TickLabelWidth(*axis_, labels[i]));
    if (!OnPlotAndUncovered(*axis_, rect, covered_)) labels[i].clear();
  }
  return labels;
}

RecordAxisTicker::RecordAxisTicker(const QCPAxis* axis, QRect covered) : axis_(axis), covered_(covered) {}

double RecordAxisTicker::LabelWidth(const QString& label) const { return TickLabelWidth(*axis_, label); }

// The width of the widest label with as many digits as the largest record.
double RecordAxisTicker::WidestLabelWidth(double largest_record) const {
  const qsizetype digits = QString::number(std::max(largest_record, 1.0), 'f', 0).size();
  double widest = 0;
  for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, LabelWidth(QString(digits, digit)));
  return widest;
}

// QCustomPlot asks for the step first, for each new set of ticks: the axis
// rectangle is noted here as the one these ticks are made for.
double RecordAxisTicker::getTickStep(const QCPRange& range) {
  made_for_ = axis_->axisRect()->rect();
  const double pixels_per_record = made_for_.width() / range.size();
  return SmallestStepOfLength(WidestLabelWidth(std::floor(range.upper)) + kLabelGap, pixels_per_record, range.size());
}

// The multiples of the step from the one at or below the range to the one at
// or above it (the outer ones carry the sub ticks up to the ends), and record 1.
QVector<double> RecordAxisTicker::createTickVector(double tick_step, const QCPRange& range) {
  tick_step_ = tick_step;
  const double first = std::floor(range.lower / tick_step);
  const double last = std::ceil(range.upper / tick_step);
  QVector<double> ticks;
  for (double multiple = first; multiple <= last; ++multiple) ticks.append(multiple * tick_step);
  if (range.contains(1) && !std::binary_search(ticks.cbegin(), ticks.cend(), 1.0)) {
    ticks.insert(std::lower_bound(ticks.cbegin(), ticks.cend(), 1.0), 1.0);
  }
  return ticks;
}

// Sub ticks fall on whole records only: the step divided as QCustomPlot
// divides it, but no finer than one record.
QVector<double> RecordAxisTicker::createSubTickVector(int sub_tick_count, const QVector<double>& ticks) {
  const double sub_step = std::max(1.0, tick_step_ / (sub_tick_count + 1));
  QVector<double> sub_ticks;
  if (ticks.isEmpty() || sub_step >= tick_step_) return sub_ticks;
  for (double tick = ticks.first() + sub_step; tick < ticks.last(); tick += sub_step) {
    if (std::fmod(tick, tick_step_) != 0 && tick != 1) sub_ticks.append(tick);
  }
  return sub_ticks;
}

QVector<QString> RecordAxisTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar, int) {
  QVector<QString> labels;
  double free_from = -std::numeric_limits<double>::infinity();
  for (const double tick : ticks) {
    const QString label = locale.toString(tick, 'f', 0);
    const QRectF rect = TickLabelRect(*axis_, tick, LabelWidth(label));
    const bool fits = LabelFits(rect, free_from);
    labels.append(fits ? label : QString());
    if (fits) free_from = rect.right() + kLabelGap;
  }
  return labels;
}

bool RecordAxisTicker::LabelFits(const QRectF& label, double free_from) const {
  return label.left() >= free_from && OnPlotAndUncovered(*axis_, label, covered_);
}

}  // namespace zk5
