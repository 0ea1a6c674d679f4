#pragma once

#include <QObject>

#include "core/record_store.h"

class QCheckBox;
class QCPAbstractPlottable;
class QCPBars;
class QCPGraph;
class QCustomPlot;
class QGroupBox;

namespace zk5 {

// The history of one channel over all records, in the chart frame Frame1:
// the chart MSChart1 and its two check boxes, Check2 (bars when ticked, a
// line when not) and Check1 (a click only refills the chart).
class HistoryChart : public QObject {
  Q_OBJECT
 public:
  explicit HistoryChart(QGroupBox* frame);

  // Replaces the chart's data with the channel's value in every record:
  // point r (1..count) at x = r, labelled by the record number.
  void ChartChannelHistory(int channel, const RecordStore& store);

  bool BarMode() const;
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

 private:
  QCustomPlot* plot_;
  QCPBars* bars_;
  QCPGraph* line_;
  QCPAbstractPlottable* series_ = nullptr;
  QCheckBox* mode_check_;
  QCheckBox* refill_check_;
};

}  // namespace zk5
