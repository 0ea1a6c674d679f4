/*
 * Builds a channel's chart series from a column of per-record values and answers range queries
 * over it. SeriesOfColumn compacts the column in place, dropping NaN values and, on the time axis,
 * records without a time, then stable-sorts by time when needed. PositionsBetween finds a key
 * range by computing it directly or by binary search. StatisticsBetween scans that span once.
 */
#include "core/range_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zk5 {
namespace {

// The positions [first, end) of the ascending keys from `low` to `high`.
template <class Key>
std::pair<std::size_t, std::size_t> PositionsWithin(const std::vector<Key>& keys, double low, double high) {
  // Both ends are included: keys 1, 2, 2, 5 with low 2 and high 2 give positions [1, 3).
  const auto first = std::lower_bound(keys.begin(), keys.end(), low) - keys.begin();
  const auto end = std::upper_bound(keys.begin(), keys.end(), high) - keys.begin();
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
}

}  // namespace

ChannelSeries ChannelSeriesOf(const RecordStore& store, int channel, SeriesKey key) {
  return SeriesOfColumn(store.ChannelColumn(channel), store, key);
}

ChannelSeries SeriesOfColumn(std::vector<double> column, const RecordStore& store, SeriesKey key) {
  ChannelSeries series;
  series.values = std::move(column);
  const auto missing = [](double value) { return std::isnan(value); };
  const bool by_time = key == SeriesKey::kReceptionTime;
  // With no gaps and record keys, neither keys nor records are stored, and PositionsBetween
  // recognises this by both being empty.
  if (!by_time && std::none_of(series.values.begin(), series.values.end(), missing)) return series;
  // Of the records with a value (and on the time axis a reception time), in place.
  if (by_time) series.keys.reserve(series.values.size());
  series.records.reserve(series.values.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < series.values.size(); ++i) {
    const int r = static_cast<int>(i + 1);
    if (missing(series.values[i])) continue;
    if (by_time) {
      const std::int64_t received_ms = store.ReceivedMsAt(r);
      if (received_ms == kUnknownTime) continue;
      series.keys.push_back(static_cast<double>(received_ms) / 1000);
    }
    series.records.push_back(r);
    // kept never passes i, so each value moves down in place before its slot could be needed
    // again.
    series.values[kept++] = series.values[i];
  }
  series.values.resize(kept);
  // Empty keys (record-number axis) count as sorted, since records were appended in ascending
  // order.
  if (std::is_sorted(series.keys.begin(), series.keys.end())) return series;
  // Times need not come in order (a batch of captures in any order).
  std::vector<std::size_t> order(series.keys.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps equal times in record order.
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

std::pair<std::size_t, std::size_t> PositionsBetween(const ChannelSeries& series, double low, double high) {
  if (series.keys.empty() && series.records.empty()) {
    // Key i + 1 at position i.
    const double size = static_cast<double>(series.size());
    // Example with 10 values, low 2.5 and high 7.9: first is ceil(2.5) - 1 = 2 and end is
    // floor(7.9) = 7, so positions 2 to 6 hold records 3 to 7. Clamping end at first makes an
    // inverted range empty.
    const double first = std::clamp(std::ceil(low) - 1, 0.0, size);
    const double end = std::clamp(std::floor(high), first, size);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
  }
  // Record-number axis with gaps: the stored record numbers serve as the keys.
  if (series.keys.empty()) return PositionsWithin(series.records, low, high);
  return PositionsWithin(series.keys, low, high);
}

std::optional<RangeStatistics> StatisticsBetween(const ChannelSeries& series, double low, double high) {
  const auto [begin, end] = PositionsBetween(series, low, high);
  if (begin >= end) return std::nullopt;
  RangeStatistics stats;
  std::size_t minimum = begin;
  std::size_t maximum = begin;
  double sum = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double value = series.values[i];
    // Strict comparisons keep the earliest position on ties.
    if (value < series.values[minimum]) minimum = i;
    if (value > series.values[maximum]) maximum = i;
    sum += value;
  }
  stats.count = static_cast<int>(end - begin);
  stats.minimum = series.values[minimum];
  stats.minimum_record = series.RecordOf(minimum);
  stats.maximum = series.values[maximum];
  stats.maximum_record = series.RecordOf(maximum);
  stats.mean = sum / stats.count;
  stats.last = series.values[end - 1];
  stats.last_record = series.RecordOf(end - 1);
  return stats;
}

}  // namespace zk5
