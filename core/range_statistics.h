#pragma once

// One channel's values in the order of a chart's x axis, and the minimum,
// maximum, mean and last value over a range of that axis, as the history
// chart shows them for its visible range.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/record_store.h"

namespace zk5 {

enum class SeriesKey { kRecordNumber, kReceptionTime };

// The channel's value in every record, keyed by its record number, or by its
// reception time in seconds since 1970 (records without a time left out, of
// equal times the lower record first); ascending keys. Kept side by side in
// arrays, so a range of it is read without touching the records. Keyed by
// record number, a key is its record's number and is not stored; with a
// value for every record, value i is record i + 1's and the records are not
// stored either (at a million records, 12 MB less).
struct ChannelSeries {
  std::vector<double> values;
  std::vector<double> keys;  // empty when keyed by record number
  std::vector<int> records;  // empty when keyed by record number with a value for every record

  std::size_t size() const { return values.size(); }
  double KeyOf(std::size_t i) const { return keys.empty() ? static_cast<double>(RecordOf(i)) : keys[i]; }
  int RecordOf(std::size_t i) const { return records.empty() ? static_cast<int>(i + 1) : records[i]; }
};

// The positions [first, end) of the values whose keys lie from `low` to
// `high`, both included.
std::pair<std::size_t, std::size_t> PositionsBetween(const ChannelSeries& series, double low, double high);

ChannelSeries ChannelSeriesOf(const RecordStore& store, int channel, SeriesKey key);
// The same of a column of values, one a record, record 1 first (a solar-cell
// figure's, a derived channel's): records whose value is NaN, which have
// none, are left out as well, so that neither a chart nor its statistics
// count them.
ChannelSeries SeriesOfColumn(std::vector<double> column, const RecordStore& store, SeriesKey key);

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
