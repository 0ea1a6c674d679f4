#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/record_store.h"
#include "ui/history_chart.h"

class QComboBox;

namespace zk5 {

// What a window of its own charts from: the main window's records, channels
// and limits, which outlive it.
struct ChartSources {
  const RecordStore& store;
  AnalysisChannels& channels;
  const LimitsTable& limits;
  std::string decimal_separator;
};

// A history chart in a resizable window of its own, titled with its
// channels: up to HistoryChart::kMaxChannels channels, chosen in the boxes
// above the chart (the first one always, the others or "(none)"), with its
// own bars check, zoom, time axis and menu. It opens on the channels, mode,
// time axis and visible range of the chart it comes from.
class ChartWindow : public QWidget {
  Q_OBJECT
 public:
  ChartWindow(QWidget* owner, ChartSources sources, const HistoryChart& from);

  // Charts the records as the store now holds them: new records come in,
  // a zoomed view stays (RangeAfterRefill), an unzoomed one spans them all.
  void Refill();

  HistoryChart& Chart() const { return *chart_; }
  QComboBox* ChannelChooser(std::size_t i) const { return choosers_[i]; }

 signals:
  // What the main window's status line is to say of a save or copy.
  void Saved(const QString& status);

 private:
  void BuildChoosers(const std::vector<int>& channels);
  void TakeOverView(const HistoryChart& from);
  std::vector<int> ChosenChannels() const;

  ChartSources sources_;
  std::array<QComboBox*, HistoryChart::kMaxChannels> choosers_{};
  HistoryChart* chart_;
};

// The channel's name with its unit: "bus sys voltage (V)", or the name
// alone for a channel without a unit.
QString ChannelTitle(const AnalysisChannels& channels, int channel);

}  // namespace zk5
