#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QPoint>
#include <functional>
#include <utility>
#include <vector>

#include "ui/record_axis_ticker.h"

class QCheckBox;
class QRubberBand;

namespace zk5 {

// How far one wheel step (or key press) zooms: the visible span shrinks to
// this share of itself, or grows by its inverse.
constexpr double kZoomStep = 0.8;
// The fewest records (on the time axis, the smallest gaps) a zoom shows.
constexpr double kNarrowestRecordSpan = 4;
// A key press pans by this share of the visible span.
constexpr double kPanStep = 0.1;
// A mouse moving less than this many pixels while pressed has clicked, not
// dragged (the charts and the X-Y plot alike).
constexpr int kDragThreshold = 4;

// The span `range` becomes when zoomed by `factor` around `center`: the point
// at `center` stays where it is.
QCPRange ZoomedAround(const QCPRange& range, double center, double factor);
// `range` moved by `share` of its size: later keys come in when positive.
QCPRange PannedBy(const QCPRange& range, double share);
// How far a turn of the wheel zooms: kZoomStep for each notch away from the
// user (the vertical turn, or the horizontal one of a tilted wheel).
double WheelZoomFactor(QPoint angle_delta);

// Where the records lie on the x axis: the range of all of them, the
// narrowest range a zoom may show, and how wide a bar is drawn.
struct RecordExtent {
  QCPRange whole;
  double narrowest;
  double bar_width;
};
// Records 1..count at x = their number (one record even when there is none).
RecordExtent RecordNumberExtent(int count);
// Records at their reception times (seconds since 1970, in order, at least
// one), spaced by the smallest gap between them.
RecordExtent ReceptionTimeExtent(const std::vector<double>& sorted_times);

// `wanted` moved and cut to lie within `extent.whole`, and at least
// `extent.narrowest` wide (the whole range where that is narrower).
QCPRange KeptWithin(QCPRange wanted, const RecordExtent& extent);
// The range shown after a refill onto `now`: a zoomed view (`shown`, not
// all of `before`) stays while the refill is on the same axis and every
// record it shows is still there (another channel, more records).
QCPRange RangeAfterRefill(const QCPRange& shown, const QCPRange& before, const RecordExtent& now, bool same_axis);

// Whether records outnumber the pixel columns of their key axis's visible
// range: each column then stands for several records.
bool RecordsOutnumberColumns(int records, const QCPAxis& key_axis);

// A series drawn as it is while each record has a pixel column of its own.
// Once records outnumber the columns, each column shows the band from its
// lowest to its highest reading in the series' colour made see-through, and
// the columns' means as a line in that colour over it: a dip or a drift stays
// visible at any zoom, at a cost set by the chart's width. Bars also fill
// from 0 to the band, as a bar would. While the series leaves out zeros, a 0
// (which then stands for "no reading") counts in no band.
template <class Plottable>
class ColumnBandSeries : public Plottable {
 public:
  using Plottable::Plottable;

  void LeaveOutZeros(bool leave_out) { leave_out_zeros_ = leave_out; }
  // True when the last drawing showed bands.
  bool DrewBands() const { return drew_bands_; }

 protected:
  void draw(QCPPainter* painter) override;

 private:
  virtual QColor SeriesColor() const = 0;

  bool leave_out_zeros_ = false;
  bool drew_bands_ = false;
  // The bands' picture of the plot area, kept from one drawing to the next:
  // a new image each time would cost more in fresh pages than the bands do.
  QImage canvas_;
};

// Bars, from 0 to each record's value.
class DenseBars : public ColumnBandSeries<QCPBars> {
 public:
  using ColumnBandSeries::ColumnBandSeries;

 private:
  QColor SeriesColor() const override { return brush().color(); }
};

// A line through the records' values.
class DenseLine : public ColumnBandSeries<QCPGraph> {
 public:
  using ColumnBandSeries::ColumnBandSeries;

 private:
  QColor SeriesColor() const override { return pen().color(); }
};

// A plot whose record labels are made for the x axis as laid out. QCustomPlot
// makes the ticks before it lays the plot out; when the layout then moves the
// axis (the value labels beside it grew or shrank), the plot is laid out once
// more, with ticks made for the axis where it now lies.
//
// Its context menu opens on a right click, and on the Menu key and Shift+F10
// while the plot has the focus.
//
// It zooms and pans its x axis within the range of all records: the wheel
// zooms around the pointer (with Shift, the y axis), a left drag pans, a
// right drag or a Ctrl+left drag marks a range to zoom to, a double click
// shows everything again. While it has the focus, + and Up zoom in, - and
// Down zoom out (with Shift, the y axis), Left and Right pan, Home and 0 show
// everything; these keys then go to the chart, not to the window's shortcuts.
class RecordPlot : public QCustomPlot {
 public:
  explicit RecordPlot(QWidget* parent);

  // Check2 lies over the plot's bottom-right corner. The axis ends short of
  // it, so that the last bars and their labels stay clear, and no label,
  // record number or time, is placed under it.
  void LabelRecordsClearOf(const QCheckBox* check);
  // With nothing over the plot, labels go wherever the axis has room.
  void LabelRecords();

  void OnMenuRequested(std::function<void(QPoint)> open_menu) { open_menu_ = std::move(open_menu); }
  // Called after every change of the visible range by the user.
  void OnViewChanged(std::function<void()> view_changed) { view_changed_ = std::move(view_changed); }
  // Called whenever the plot has been laid out, before it is drawn.
  void OnLaidOut(std::function<void()> laid_out) { laid_out_ = std::move(laid_out); }

  // Puts the records on the x axis, labelled by their numbers or by their
  // times, and shows the range RangeAfterRefill gives. The y axis follows
  // the data again.
  void SpanRecords(const RecordExtent& extent, bool time_axis, bool same_axis);
  // True once the user zoomed the y axis; it then no longer follows the data.
  bool YZoomed() const { return y_zoomed_; }

  // Shows `wanted` kept within the records, as a zoom does.
  void ShowX(const QCPRange& wanted);

 protected:
  void updateLayout() override;
  bool event(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Gesture { kNone, kPan, kBand };

  void ZoomX(double factor, double around_pixel);
  void ZoomY(double factor, double around_pixel);
  void ShowEverything();
  void MakeTickers(QRect covered);
  std::function<void()> ChartKeyAction(const QKeyEvent& key);
  void ViewChanged();

  QSharedPointer<RecordAxisTicker> record_ticker_;
  QSharedPointer<TimeAxisTicker> time_ticker_{new TimeAxisTicker(xAxis, {})};
  std::function<void(QPoint)> open_menu_;
  std::function<void()> view_changed_;
  std::function<void()> laid_out_;
  QRubberBand* band_;
  RecordExtent extent_{{0.5, 1.5}, 1, 0.8};
  bool y_zoomed_ = false;
  Gesture gesture_ = Gesture::kNone;
  QPoint pressed_at_;
  QCPRange pressed_range_;
  bool dragged_ = false;
};

}  // namespace zk5
