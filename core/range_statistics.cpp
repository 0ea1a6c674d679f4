#include "core/range_statistics.h"

#include <algorithm>
#include <numeric>

namespace zk5 {

ChannelSeries ChannelSeriesOf(const RecordStore& store, int channel, SeriesKey key) {
  ChannelSeries series;
  const auto count = static_cast<std::size_t>(store.RecordCount());
  series.keys.reserve(count);
  series.values.reserve(count);
  series.records.reserve(count);
  for (int r = 1; r <= store.RecordCount(); ++r) {
    const std::int64_t received_ms = store.ReceivedMsAt(r);
    if (key == SeriesKey::kReceptionTime && received_ms == kUnknownTime) continue;
    series.keys.push_back(key == SeriesKey::kReceptionTime ? static_cast<double>(received_ms) / 1000 : r);
    series.values.push_back(store.ValueAt(r, channel));
    series.records.push_back(r);
  }
  if (std::is_sorted(series.keys.begin(), series.keys.end())) return series;
  // Times need not come in order (a batch of captures in any order).
  std::vector<std::size_t> order(series.keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return series.keys[a] < series.keys[b]; });
  ChannelSeries sorted;
  for (const std::size_t i : order) {
    sorted.keys.push_back(series.keys[i]);
    sorted.values.push_back(series.values[i]);
    sorted.records.push_back(series.records[i]);
  }
  return sorted;
}

std::optional<RangeStatistics> StatisticsBetween(const ChannelSeries& series, double low, double high) {
  const auto begin =
      static_cast<std::size_t>(std::lower_bound(series.keys.begin(), series.keys.end(), low) - series.keys.begin());
  const auto end =
      static_cast<std::size_t>(std::upper_bound(series.keys.begin(), series.keys.end(), high) - series.keys.begin());
  if (begin >= end) return std::nullopt;
  RangeStatistics stats;
  std::size_t minimum = begin;
  std::size_t maximum = begin;
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double value = series.values[i];
    if (value < series.values[minimum]) minimum = i;
    if (value > series.values[maximum]) maximum = i;
    sum += value;
  }
  stats.count = static_cast<int>(end - begin);
  stats.minimum = series.values[minimum];
  stats.minimum_record = series.records[minimum];
  stats.maximum = series.values[maximum];
  stats.maximum_record = series.records[maximum];
  stats.mean = sum / stats.count;
  stats.last = series.values[end - 1];
  stats.last_record = series.records[end - 1];
  return stats;
}

}  // namespace zk5
