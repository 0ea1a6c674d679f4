#pragma once

#include <qcustomplot.h>

#include <QRect>

namespace zk5 {

// Ticks and labels for an axis of record numbers 1, 2, 3, ...
//
// Every record gets a tick labelled with its number while the labels fit side
// by side. When they do not, the ticks are record 1 and the multiples of the
// smallest step of 1, 2 or 5 x 10^k records whose labels fit. A tick keeps its
// label only where the label fits: clear of the label before it, inside the
// plot, and off the covered rectangle, a control lying over the plot. So
// record 1 is always labelled, and a multiple too close to it is not.
//
// Only the visible range is worked on: the cost does not grow with the number
// of records.
class RecordAxisTicker : public QCPAxisTicker {
 public:
  // `covered` is in the plot's coordinates.
  RecordAxisTicker(const QCPAxis* axis, QRect covered);

  // The axis rectangle that the last ticks were made for.
  QRect MadeFor() const { return made_for_; }

 protected:
  double getTickStep(const QCPRange& range) override;
  QVector<double> createTickVector(double tick_step, const QCPRange& range) override;
  QVector<double> createSubTickVector(int sub_tick_count, const QVector<double>& ticks) override;
  QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar format_char,
                                     int precision) override;

 private:
  double LabelWidth(const QString& label) const;
  double WidestLabelWidth(double largest_record) const;
  bool LabelFits(const QRectF& label, double free_from) const;

  const QCPAxis* axis_;
  QRect covered_;
  QRect made_for_;
  double tick_step_ = 1;
};

// Ticks and labels for an axis of reception times in UTC, two lines each
// ("2026-12-13" over "01:02:03"). A tick keeps its label only where the label
// lies inside the plot and off the covered rectangle, as record labels do.
class TimeAxisTicker : public QCPAxisTickerDateTime {
 public:
  // `covered` is in the plot's coordinates.
  TimeAxisTicker(const QCPAxis* axis, QRect covered);

 protected:
  QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar format_char,
                                     int precision) override;

 private:
  const QCPAxis* axis_;
  QRect covered_;
};

}  // namespace zk5
