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

}  // namespace

RecordAxisTicker::RecordAxisTicker(const QCPAxis* axis, QRect covered) : axis_(axis), covered_(covered) {}

double RecordAxisTicker::LabelWidth(const QString& label) const {
  // Measured as QCustomPlot measures a tick label to centre it on its tick.
  return QFontMetrics(axis_->tickLabelFont()).boundingRect(0, 0, 0, 0, Qt::TextDontClip, label).width();
}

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
  const QRect axis_rect = axis_->axisRect()->rect();
  const int band_height = axis_->parentPlot()->viewport().bottom() - axis_rect.bottom();
  QVector<QString> labels;
  double free_from = -std::numeric_limits<double>::infinity();
  for (const double tick : ticks) {
    const QString label = locale.toString(tick, 'f', 0);
    const double width = LabelWidth(label);
    // Centred under its tick, in the band below the axis rectangle.
    const QRectF rect(axis_->coordToPixel(tick) - width / 2, axis_rect.bottom() + 1, width, band_height);
    const bool fits = LabelFits(rect, free_from);
    labels.append(fits ? label : QString());
    if (fits) free_from = rect.right() + kLabelGap;
  }
  return labels;
}

bool RecordAxisTicker::LabelFits(const QRectF& label, double free_from) const {
  const QRect plot = axis_->parentPlot()->viewport();
  return label.left() >= free_from && label.left() >= plot.left() && label.right() <= plot.right() &&
         !label.intersects(covered_);
}

}  // namespace zk5
