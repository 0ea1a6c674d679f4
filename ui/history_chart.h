#pragma once

#include <qcustomplot.h>

#include <QFont>
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/range_statistics.h"
#include "core/record_store.h"
#include "ui/chart_saving.h"
#include "ui/record_plot.h"

class QCheckBox;

namespace zk5 {

// The history of one channel (or of up to four, see ChartChannels) over all
// records, in the chart frame Frame1: the chart MSChart1 and its two check boxes, Check2 (bars when ticked, a
// line when not) and Check1 (a click only refills the chart).
//
// The chart's context menu (a right click, or the Menu key or Shift+F10 on
// the chart) switches the x axis between record numbers, the default, and
// the records' reception times in UTC ("Time axis (UTC)"), offered while the
// charted records have times. It also saves the chart as PNG or PDF at a
// chosen size, copies it to the clipboard, and saves the visible range's
// values as CSV ("Save data as CSV...").
//
// On the main window's chart the menu also opens the charted channels in a
// window of their own ("Open in a new window") and offers the X-Y plot
// ("X-Y Plot..."); the window that owns the chart answers both.
//
// The x axis zooms and pans within all records (the wheel, a drag, a range
// marked by a right or Ctrl+left drag, a double click for everything; +, -,
// the arrow keys, Home and 0 while the chart has the focus). The y axis
// follows the visible records until the user zooms it (Shift+wheel,
// Shift+Up/Down). A line above the chart area gives the minimum, maximum,
// mean and last value of the visible records.
// Where a chart lies: in the main window's chart frame, at the frame's fixed
// geometry with Check2 and Check1 over the plot's bottom-right corner; or in
// a window of its own, which lays out the plot and the bars check
// (ModeCheck) at any size, and has no Check1.
enum class ChartPlacement { kMainFrame, kOwnWindow };

class HistoryChart : public QObject {
  Q_OBJECT
 public:
  // Values in the statistics line are written with `decimal_separator`.
  explicit HistoryChart(QWidget* host, std::string decimal_separator = ".",
                        ChartPlacement placement = ChartPlacement::kMainFrame);

  // Replaces the chart's data with the channel's value in every record:
  // point r (1..count) at x = r, labelled by the record number. On the time
  // axis each record with a time is a point at that time (x in seconds since
  // 1970), and records without one are left out.
  void ChartChannelHistory(int channel, const RecordStore& store);
  // The same for up to kMaxChannels channels at once, each in its own colour
  // (the first in the one-channel colour) and named in a legend. Several
  // channels are drawn as lines, one each, even in bar mode, so that no
  // channel's bars hide another's. Channels whose unit differs from the first
  // channel's go on a second y axis at the right. The statistics line, the
  // limits and the saved data are the first channel's.
  void ChartChannels(const std::vector<int>& channels, const RecordStore& store);
  // The same for channels of `analysis` (solar-cell figures and derived
  // channels besides the table's): records without a value are left out of
  // the lines, bars and statistics.
  void ChartChannels(const std::vector<int>& channels, const RecordStore& store, AnalysisChannels& analysis);
  static constexpr std::size_t kMaxChannels = 4;
  // Draws the given bounds as dashed lines across the chart, yellow and red;
  // none when no bound is given.
  void ShowLimits(const ChannelLimits& limits);
  // The values of the dashed lines drawn, lowest first.
  std::vector<double> LimitLines() const;

  bool BarMode() const;
  // True while the last fill put the records on the time axis.
  bool ShowsTimeAxis() const { return shows_time_axis_; }
  QAction* TimeAxisAction() const { return time_axis_action_; }
  // Opens the context menu at `at`, in the chart's coordinates.
  void OpenContextMenu(QPoint at);
  RecordPlot* Plot() const { return plot_; }

  // What the last fill wrote: the series (bars or line) and its rows.
  bool ShowsBars() const;
  int RowCount() const;
  double RowKey(int row) const;  // row 1..RowCount()
  double RowValue(int row) const;

  QCheckBox* RefillCheck() const { return refill_check_; }
  QCheckBox* ModeCheck() const { return mode_check_; }
  // The channels of the last fill, the first one first.
  const std::vector<int>& Channels() const { return channels_; }
  // The charted channels' names and units: "bus sys voltage (V), OBC temp (C)".
  const QString& ChartedNames() const { return charted_names_; }

  // The menu's save and copy actions.
  ChartSaving& Saving() const { return *saving_; }

  // The x range shown, and the statistics of the records in it (nullopt
  // before a fill, or when no record lies in the range).
  QCPRange VisibleRange() const;
  // Shows the x range given, kept within the records, as a zoom does.
  void ShowRange(const QCPRange& range);
  const std::optional<RangeStatistics>& Statistics() const { return statistics_; }
  // The statistics line as shown; empty while hidden.
  QString StatisticsText() const { return statistics_label_->visible() ? statistics_label_->text() : QString(); }

 signals:
  // Either check box was clicked; the chart is to be refilled.
  void CheckClicked();
  // The x axis was switched between record numbers and times; the chart is
  // to be refilled.
  void AxisSwitched();
  // A save or copy ended, or was refused: what the status line is to say.
  void Saved(const QString& status);
  // The user asked for the charted channels in a window of their own.
  void NewWindowWanted();
  // The user asked for the X-Y plot.
  void XyPlotWanted();

 private:
  // The value axes given out so far, each with the unit of its channels.
  using UnitAxes = std::vector<std::pair<std::string, QCPAxis*>>;

  void BuildPlot(QWidget* host, ChartPlacement placement);
  void BuildChecks(QWidget* host, ChartPlacement placement);
  void BuildContextMenu(ChartPlacement placement);
  void AddWindowActions();
  void BuildStatisticsLabel();
  void OfferTimeAxis(const RecordStore& store);
  void FillFirstChannel(SeriesKey key, bool bars);
  void FillMoreChannels(const std::vector<int>& channels, SeriesKey key);
  void RemoveMoreChannels();
  QCPAxis* UnitAxis(const std::string& unit, const QColor& color, UnitAxes& unit_axes);
  ChannelSeries SeriesOf(int channel, SeriesKey key) const;
  QString LegendName(int channel) const;
  void ShowLegend(const std::vector<int>& channels);
  void SpanRecords(bool same_axis);
  RecordExtent TimeExtent() const;
  void FollowVisibleData();
  void ShowEmptyValueAxes();
  void SpanValueAxis(QCPAxis* axis, QCPRange range) const;
  void ShowStatistics();
  void FitStatisticsLine();
  std::optional<RangeStatistics> VisibleStatistics() const;
  std::string VisibleDataCsv() const;

  RecordPlot* plot_;
  DenseBars* bars_;
  DenseLine* line_;
  QCPAbstractPlottable* series_ = nullptr;
  QCheckBox* mode_check_;
  QCheckBox* refill_check_ = nullptr;
  QMenu* context_menu_;
  QAction* time_axis_action_;
  ChartSaving* saving_;
  bool shows_time_axis_ = false;
  std::string decimal_separator_;
  QCPItemText* statistics_label_ = nullptr;
  QFont statistics_font_;  // the statistics line's size while it fits
  // The statistics line with the times of its minimum and maximum, and without.
  std::array<QString, 2> statistics_lines_;
  std::vector<QCPItemStraightLine*> limit_lines_;
  std::optional<RangeStatistics> statistics_;
  const RecordStore* store_ = nullptr;  // the records charted, for the times of the statistics line
  ChannelSeries channel_series_;        // the values charted, in key order
  // The lines of the channels after the first, and their values.
  std::vector<QCPGraph*> more_lines_;
  std::vector<QCPAxis*> more_axes_;  // right y axes beyond the second
  std::vector<ChannelSeries> more_series_;
  int channel_ = 0;
  std::vector<int> channels_;
  AnalysisChannels table_channels_;       // the channels of ChartChannels without others
  AnalysisChannels* analysis_ = nullptr;  // the channels charted last
  QString charted_names_;                 // "bus sys voltage (V), OBC temp (C)": what a saved picture is titled
};

}  // namespace zk5
