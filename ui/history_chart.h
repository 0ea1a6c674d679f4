#pragma once

#include <QObject>

#include "core/record_store.h"

class QAction;
class QCheckBox;
class QMenu;
class QCPAbstractPlottable;
class QCPBars;
class QCPGraph;
class QCustomPlot;
class QGroupBox;

namespace zk5 {

// The history of one channel over all records, in the chart frame Frame1:
// the chart MSChart1 and its two check boxes, Check2 (bars when ticked, a
// line when not) and Check1 (a click only refills the chart).
//
// The chart's context menu (a right click, or the Menu key or Shift+F10 on
// the chart) switches the x axis between record numbers, the default, and
// the records' reception times in UTC ("Time axis (UTC)"), offered while the
// charted records have times.
class HistoryChart : public QObject {
  Q_OBJECT
 public:
  explicit HistoryChart(QGroupBox* frame);

  // Replaces the chart's data with the channel's value in every record:
  // point r (1..count) at x = r, labelled by the record number. On the time
  // axis each record with a time is a point at that time (x in seconds since
  // 1970), and records without one are left out.
  void ChartChannelHistory(int channel, const RecordStore& store);

  bool BarMode() const;
  // True while the last fill put the records on the time axis.
  bool ShowsTimeAxis() const { return shows_time_axis_; }
  QAction* TimeAxisAction() const { return time_axis_action_; }
  // Opens the context menu at `at`, in the chart's coordinates.
  void OpenContextMenu(QPoint at);
  QCustomPlot* Plot() const { return plot_; }

  // What the last fill wrote: the series (bars or line), its setting and rows.
  bool ShowsBars() const;
  int RowCount() const;
  double RowKey(int row) const;  // row 1..RowCount()
  double RowValue(int row) const;

  QCheckBox* RefillCheck() const { return refill_check_; }

 signals:
  // Either check box was clicked; the chart is to be refilled.
  void CheckClicked();
  // The x axis was switched between record numbers and times; the chart is
  // to be refilled.
  void AxisSwitched();

 private:
  void FillSeries(const QVector<double>& keys, const QVector<double>& values, bool bars);

  QCustomPlot* plot_;
  QCPBars* bars_;
  QCPGraph* line_;
  QCPAbstractPlottable* series_ = nullptr;
  QCheckBox* mode_check_;
  QCheckBox* refill_check_;
  QMenu* context_menu_;
  QAction* time_axis_action_;
  bool shows_time_axis_ = false;
};

}  // namespace zk5
