#pragma once

// One channel's values in the order of a chart's x axis, and the minimum,
// maximum, mean and last value over a range of that axis, as the history
// chart shows them for its visible range.

#include <optional>
#include <vector>

#include "core/record_store.h"

namespace zk5 {

enum class SeriesKey { kRecordNumber, kReceptionTime };

// The channel's value in every record, keyed by its record number, or by its
// reception time in seconds since 1970 (records without a time left out, of
// equal times the lower record first); ascending keys. Kept side by side in
// three arrays, so a range of it is read without touching the records.
struct ChannelSeries {
  std::vector<double> keys;
  std::vector<double> values;
  std::vector<int> records;
};

ChannelSeries ChannelSeriesOf(const RecordStore& store, int channel, SeriesKey key);

struct RangeStatistics {
  int count = 0;  // values in the range
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
  double last = 0;         // the value with the highest key in the range
  int minimum_record = 0;  // the record of the first minimum in key order
  int maximum_record = 0;  // the record of the first maximum in key order
  int last_record = 0;
};

// Over the values whose keys lie from `low` to `high`, both included;
// nullopt when there are none.
std::optional<RangeStatistics> StatisticsBetween(const ChannelSeries& series, double low, double high);

}  // namespace zk5
