/*
 * Turns two channel columns of the record store into the points of an X-Y plot. Records missing
 * either value are skipped, and each kept point remembers its record number. A point's time is its
 * record's reception time in seconds when every kept record has one, else its record number. The
 * points are then put in order of that time.
 */
#include "ui/xy_points.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/no_reading.h"
#include "core/reception_time.h"

namespace zk5 {
namespace {

// The channel's value in every record, NaN where a record has none.
std::vector<double> ValuesOrNan(AnalysisChannels& channels, int channel, const RecordStore& store) {
  std::vector<double> column = channels.Column(channel, store);
  // Only table channels carry a no-reading marker to turn into NaN; other kinds are returned as
  // the column holds them.
  if (channels.KindOf(channel) != AnalysisChannels::Kind::kTable) return column;
  for (double& value : column) {
    if (IsNoReading(channel, value)) value = std::nan("");
  }
  return column;
}

bool EveryRecordTimed(const std::vector<int>& records, const RecordStore& store) {
  // With no points this is false, so an empty set is ordered by record number.
  return !records.empty() && std::all_of(records.begin(), records.end(),
                                         [&store](int record) { return store.ReceivedMsAt(record) != kUnknownTime; });
}

// The points in the order of `when`; records that came in out of time order
// move to their place, and records of one time keep theirs.
XyPoints OrderedByWhen(XyPoints points) {
  // Input that is already in order, as records arriving in time order are, skips the copy.
  if (std::is_sorted(points.when.begin(), points.when.end())) return points;
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting indices rather than points keeps the four vectors in step: with when {5, 3, 3} the
  // order is {1, 2, 0}, and the two equal times keep their order.
  std::stable_sort(order.begin(), order.end(),
                   [&points](std::size_t a, std::size_t b) { return points.when[a] < points.when[b]; });
  XyPoints ordered;
  ordered.by_time = points.by_time;
  for (const std::size_t i : order) {
    ordered.x.push_back(points.x[i]);
    ordered.y.push_back(points.y[i]);
    ordered.when.push_back(points.when[i]);
    ordered.records.push_back(points.records[i]);
  }
  return ordered;
}

}  // namespace

XyPoints XyPointsOf(AnalysisChannels& channels, int x_channel, int y_channel, const RecordStore& store) {
  const std::vector<double> xs = ValuesOrNan(channels, x_channel, store);
  const std::vector<double> ys = ValuesOrNan(channels, y_channel, store);
  XyPoints points;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(xs[i]) || std::isnan(ys[i])) continue;
    points.x.push_back(xs[i]);
    points.y.push_back(ys[i]);
    // Record numbers start at 1, so column index 0 is record 1.
    points.records.push_back(static_cast<int>(i) + 1);
  }
  points.by_time = EveryRecordTimed(points.records, store);
  points.when.reserve(points.size());
  for (const int record : points.records) {
    // Milliseconds become seconds, so 1500 ms gives 1.5.
    points.when.push_back(points.by_time ? static_cast<double>(store.ReceivedMsAt(record)) / 1000.0
                                         : static_cast<double>(record));
  }
  return OrderedByWhen(std::move(points));
}

}  // namespace zk5
