#pragma once

// Minimum, maximum, mean and last value of one channel over a range of
// records, as the history chart shows them for its visible range.

#include <cstdint>
#include <optional>

#include "core/record_store.h"

namespace zk5 {

struct RangeStatistics {
  int count = 0;  // records in the range
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double last = 0;         // the value of the last record in the range
  int minimum_record = 0;  // the first record holding the minimum
  int maximum_record = 0;  // the first record holding the maximum
  int last_record = 0;
};

// Over records first..last (clamped to the store); nullopt when none is left.
std::optional<RangeStatistics> StatisticsOfRecords(const RecordStore& store, int channel, int first, int last);

// Over the records received from `from_ms` to `to_ms`, both included; the
// last is the latest received (of equal times, the higher record). Records
// without a time are left out.
std::optional<RangeStatistics> StatisticsOfTimes(const RecordStore& store, int channel, std::int64_t from_ms,
                                                 std::int64_t to_ms);

}  // namespace zk5
