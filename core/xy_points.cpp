/*
 * Builds X-Y plot points from two channel columns over a range of records, skipping records where
 * either value is NaN. Each point is stamped with its reception time in seconds or its record
 * number, and the points are stable-sorted by that stamp. ReplacePointsFrom splices a freshly
 * built tail onto earlier points only when the result equals a full rebuild, so a growing store
 * need not recompute the old points.
 */
#include "core/xy_points.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/no_reading.h"
#include "core/reception_time.h"

namespace zk5 {
namespace {

// The channel's value in records `first` to `last`, NaN where a record has none.
std::vector<double> ValuesOrNan(AnalysisChannels& channels, int channel, const RecordStore& store, int first,
                                int last) {
  std::vector<double> column = channels.Column(channel, store, first, last);
  // Only table channels have a "no reading" value to turn into NaN; columns of other kinds pass
  // through as computed.
  if (channels.KindOf(channel) != AnalysisChannels::Kind::kTable) return column;
  for (double& value : column) {
    if (IsNoReading(channel, value)) value = std::nan("");
  }
  return column;
}

bool EveryRecordTimed(const std::vector<int>& records, const RecordStore& store) {
  // An empty list counts as untimed, so `when` then holds record numbers.
  return !records.empty() && std::all_of(records.begin(), records.end(),
                                         [&store](int record) { return store.ReceivedMsAt(record) != kUnknownTime; });
}

// The points in the order of `when`; records that came in out of time order
// move to their place, and records of one time keep theirs.
XyPoints OrderedByWhen(XyPoints points) {
  if (std::is_sorted(points.when.begin(), points.when.end())) return points;
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Equal times keep record order: `when` values 5, 3, 3 for records 1, 2, 3 sort to records 2, 3,
  // 1.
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

XyPoints XyPointsOf(AnalysisChannels& channels, int x_channel, int y_channel, const RecordStore& store,
                    int first_record) {
  const int last_record = store.RecordCount();
  const std::vector<double> xs = ValuesOrNan(channels, x_channel, store, first_record, last_record);
  const std::vector<double> ys = ValuesOrNan(channels, y_channel, store, first_record, last_record);
  XyPoints points;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (std::isnan(xs[i]) || std::isnan(ys[i])) continue;
    points.x.push_back(xs[i]);
    points.y.push_back(ys[i]);
    // A record's number is first_record plus its column index, which stays right even when earlier
    // records were skipped.
    points.records.push_back(first_record + static_cast<int>(i));
  }
  points.by_time = EveryRecordTimed(points.records, store);
  points.when.reserve(points.size());
  for (const int record : points.records) {
    points.when.push_back(points.by_time ? static_cast<double>(store.ReceivedMsAt(record)) / 1000.0
                                         : static_cast<double>(record));
  }
  return OrderedByWhen(std::move(points));
}

bool ReplacePointsFrom(XyPoints& points, int first_record, XyPoints more) {
  const auto later = [first_record](int record) { return record >= first_record; };
  const auto kept_end = std::find_if(points.records.begin(), points.records.end(), later);
  // Points from first_record on must form one tail; time ordering can place an earlier record
  // after one of them, and then no splice is possible.
  if (!std::all_of(kept_end, points.records.end(), later)) return false;
  const auto kept = static_cast<std::size_t>(kept_end - points.records.begin());
  if (kept == 0) {
    points = std::move(more);
    return true;
  }
  // Whether every point has a time decides what `when` holds: it must be
  // the same before and after.
  const bool dropped = kept < points.size();
  // Dropping untimed points could leave only timed ones, which a rebuild would order by time, so
  // an empty tail follows only when nothing was dropped or the points were timed; a non-empty tail
  // must agree on by_time and start no earlier than the last kept point, so 9.5 after 10.0 fails.
  const bool follows = more.size() == 0 ? !dropped || points.by_time
                                        : more.by_time == points.by_time && more.when.front() >= points.when[kept - 1];
  if (!follows) return false;
  points.x.resize(kept);
  points.y.resize(kept);
  points.when.resize(kept);
  points.records.resize(kept);
  points.x.insert(points.x.end(), more.x.begin(), more.x.end());
  points.y.insert(points.y.end(), more.y.begin(), more.y.end());
  points.when.insert(points.when.end(), more.when.begin(), more.when.end());
  points.records.insert(points.records.end(), more.records.begin(), more.records.end());
  return true;
}

}  // namespace zk5
