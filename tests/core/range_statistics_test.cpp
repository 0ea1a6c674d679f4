#include "core/range_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

constexpr int kChannel = 5;  // OBC temp, from the byte at position 45

// Values with repeats (so the first of equal extremes counts) and negatives.
FrameBytes FrameOfRecord(int r) {
  return fixtures::FrameWith({{45, static_cast<std::uint8_t>(76 + std::lround(10 * std::sin(r * 0.7)))}});
}

RecordStore StoreOf(int records) {
  RecordStore store;
  for (int r = 1; r <= records; ++r) fixtures::AppendRecordOf(store, FrameOfRecord(r));
  return store;
}

// The statistics worked out directly from the records chosen, in the order given.
RangeStatistics Direct(const RecordStore& store, const std::vector<int>& records, int last_record) {
  RangeStatistics expected;
  double sum = 0;
  for (const int r : records) {
    const double value = store.ValueAt(r, kChannel);
    if (expected.count == 0 || value < expected.minimum) expected.minimum = value, expected.minimum_record = r;
    if (expected.count == 0 || value > expected.maximum) expected.maximum = value, expected.maximum_record = r;
    ++expected.count;
    sum += value;
  }
  expected.mean = sum / expected.count;
  expected.last_record = last_record;
  expected.last = store.ValueAt(last_record, kChannel);
  return expected;
}

void ExpectSame(const RangeStatistics& actual, const RangeStatistics& expected) {
  EXPECT_EQ(actual.count, expected.count);
  EXPECT_EQ(actual.minimum, expected.minimum);
  EXPECT_EQ(actual.minimum_record, expected.minimum_record);
  EXPECT_EQ(actual.maximum, expected.maximum);
  EXPECT_EQ(actual.maximum_record, expected.maximum_record);
  EXPECT_DOUBLE_EQ(actual.mean, expected.mean);
  EXPECT_EQ(actual.last, expected.last);
  EXPECT_EQ(actual.last_record, expected.last_record);
}

TEST(RangeStatistics, OverRecordNumbersMatchesTheDirectComputationAndKeepsToTheStore) {
  const RecordStore store = StoreOf(200);
  struct Case {
    int first, last;                // asked for
    int expect_first, expect_last;  // what of it lies in the store
  };
  const Case cases[] = {{1, 200, 1, 200}, {1, 1, 1, 1}, {17, 93, 17, 93}, {-5, 10, 1, 10}, {150, 900, 150, 200}};
  for (const auto& [first, last, expect_first, expect_last] : cases) {
    SCOPED_TRACE(testing::Message() << first << ".." << last);
    std::vector<int> records;
    for (int r = expect_first; r <= expect_last; ++r) records.push_back(r);
    const auto stats = StatisticsBetween(ChannelSeriesOf(store, kChannel, SeriesKey::kRecordNumber), first, last);
    ASSERT_TRUE(stats.has_value());
    ExpectSame(*stats, Direct(store, records, expect_last));
  }
}

TEST(RangeStatistics, AnEmptyRangeHasNoStatistics) {
  const RecordStore store = StoreOf(20);
  const ChannelSeries series = ChannelSeriesOf(store, kChannel, SeriesKey::kRecordNumber);
  EXPECT_FALSE(StatisticsBetween(series, 10, 9));
  EXPECT_FALSE(StatisticsBetween(series, 10.2, 10.8));
  EXPECT_FALSE(StatisticsBetween(series, 21, 30));
  EXPECT_FALSE(StatisticsBetween(ChannelSeriesOf(RecordStore(), kChannel, SeriesKey::kRecordNumber), 1, 1));
  const ChannelSeries untimed = ChannelSeriesOf(store, kChannel, SeriesKey::kReceptionTime);
  EXPECT_TRUE(untimed.keys.empty());  // no record has a time
  EXPECT_FALSE(StatisticsBetween(untimed, 0, 1e12));
}

// Times out of order, repeated, and missing on some records.
TEST(RangeStatistics, OverTimesTakesTheRecordsReceivedInTheRangeAndTheLatestAsLast) {
  const auto time_of = [](int r) -> std::int64_t { return r % 7 == 0 ? kUnknownTime : 1000 * ((r * 37) % 50); };
  RecordStore store;
  for (int r = 1; r <= 60; ++r) fixtures::AppendRecordOf(store, FrameOfRecord(r), time_of(r));
  // In time order, the records with a time, of equal times the lower first.
  const ChannelSeries series = ChannelSeriesOf(store, kChannel, SeriesKey::kReceptionTime);
  ASSERT_EQ(series.records.size(), 60u - 8);
  for (std::size_t i = 0; i < series.records.size(); ++i) {
    const int r = series.records[i];
    EXPECT_EQ(series.keys[i], time_of(r) / 1000.0);
    EXPECT_EQ(series.values[i], store.ValueAt(r, kChannel));
    if (i > 0) {
      EXPECT_TRUE(series.keys[i - 1] < series.keys[i] || series.records[i - 1] < r) << r;
    }
  }
  struct Case {
    std::int64_t from, to;
  };
  for (const auto& [from, to] : {Case{0, 49'000}, Case{10'000, 20'000}, Case{33'000, 33'000}}) {
    SCOPED_TRACE(testing::Message() << from << ".." << to);
    std::vector<int> records;
    int last_record = 0;
    for (int r = 1; r <= 60; ++r) {
      const std::int64_t t = time_of(r);
      if (t == kUnknownTime || t < from || t > to) continue;
      records.push_back(r);
      if (last_record == 0 || t >= time_of(last_record)) last_record = r;
    }
    ASSERT_FALSE(records.empty());
    // In time order, as the first minimum and maximum are counted.
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) { return time_of(a) < time_of(b); });
    const auto stats = StatisticsBetween(series, from / 1000.0, to / 1000.0);
    ASSERT_TRUE(stats.has_value());
    ExpectSame(*stats, Direct(store, records, last_record));
  }
}

// A figure's or derived channel's column: records whose value is NaN are
// neither keys of the series nor counted in its statistics, by record number
// and by time.
TEST(RangeStatistics, RecordsWithoutAValueAreLeftOutOfTheSeriesAndItsStatistics) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  RecordStore store;
  for (int r = 1; r <= 5; ++r) fixtures::AppendRecordOf(store, FrameOfRecord(r), r == 4 ? kUnknownTime : 1000 * r);
  const std::vector<double> column{kNone, 2, -1, 7, kNone};

  const ChannelSeries by_number = SeriesOfColumn(column, store, SeriesKey::kRecordNumber);
  EXPECT_EQ(by_number.values, (std::vector<double>{2, -1, 7}));
  EXPECT_EQ((std::vector<double>{by_number.KeyOf(0), by_number.KeyOf(1), by_number.KeyOf(2)}),
            (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(by_number.records, (std::vector<int>{2, 3, 4}));
  const std::optional<RangeStatistics> all = StatisticsBetween(by_number, 1, 5);
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->count, 3);
  EXPECT_EQ(all->minimum, -1);
  EXPECT_EQ(all->minimum_record, 3);
  EXPECT_EQ(all->maximum, 7);
  EXPECT_EQ(all->mean, 8.0 / 3);
  EXPECT_EQ(all->last_record, 4);
  EXPECT_FALSE(StatisticsBetween(by_number, 5, 5));  // a record without a value only
  const std::optional<RangeStatistics> some = StatisticsBetween(by_number, 2.5, 4);
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(some->count, 2);
  EXPECT_EQ(some->minimum_record, 3);
  EXPECT_EQ(some->last_record, 4);

  const ChannelSeries by_time = SeriesOfColumn(column, store, SeriesKey::kReceptionTime);
  EXPECT_EQ(by_time.values, (std::vector<double>{2, -1}));  // record 4 has no time
  EXPECT_EQ(by_time.records, (std::vector<int>{2, 3}));

  EXPECT_EQ(SeriesOfColumn(std::vector<double>(5, kNone), store, SeriesKey::kRecordNumber).size(), 0u);
  // A column with every value is kept as a table channel's: no keys stored.
  EXPECT_TRUE(SeriesOfColumn({1, 2, 3, 4, 5}, store, SeriesKey::kRecordNumber).keys.empty());
}

}  // namespace
}  // namespace zk5
