#include "core/range_statistics.h"

#include <algorithm>

namespace zk5 {
namespace {

// Gathers the statistics record by record; the mean is the sum over the count.
class Accumulator {
 public:
  void Add(int record, double value) {
    if (stats_.count == 0 || value < stats_.minimum) {
      stats_.minimum = value;
      stats_.minimum_record = record;
    }
    if (stats_.count == 0 || value > stats_.maximum) {
      stats_.maximum = value;
      stats_.maximum_record = record;
    }
    ++stats_.count;
    sum_ += value;
  }

  void SetLast(int record, double value) {
    stats_.last_record = record;
    stats_.last = value;
  }

  std::optional<RangeStatistics> Result() const {
    if (stats_.count == 0) return std::nullopt;
    RangeStatistics result = stats_;
    result.mean = sum_ / result.count;
    return result;
  }

 private:
  RangeStatistics stats_;
  double sum_ = 0;
};

double ValueOf(const TelemetryRecord& record, int channel) { return record.values[static_cast<std::size_t>(channel)]; }

}  // namespace

std::optional<RangeStatistics> StatisticsOfRecords(const RecordStore& store, int channel, int first, int last) {
  Accumulator accumulator;
  const int from = std::max(first, 1);
  const int to = std::min(last, store.RecordCount());
  for (int r = from; r <= to; ++r) accumulator.Add(r, ValueOf(*store.RecordAt(r), channel));
  if (from <= to) accumulator.SetLast(to, ValueOf(*store.RecordAt(to), channel));
  return accumulator.Result();
}

std::optional<RangeStatistics> StatisticsOfTimes(const RecordStore& store, int channel, std::int64_t from_ms,
                                                 std::int64_t to_ms) {
  Accumulator accumulator;
  std::int64_t latest = kUnknownTime;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    const TelemetryRecord& record = *store.RecordAt(r);
    if (!record.HasReceptionTime() || record.received_ms < from_ms || record.received_ms > to_ms) continue;
    accumulator.Add(r, ValueOf(record, channel));
    if (record.received_ms >= latest) {
      latest = record.received_ms;
      accumulator.SetLast(r, ValueOf(record, channel));
    }
  }
  return accumulator.Result();
}

}  // namespace zk5
