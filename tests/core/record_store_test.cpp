/*
 * Checks RecordStore, which holds decoded telemetry records numbered from 1. Records enter through
 * the fixture AppendRecordOf (a frame and an optional reception time), and DecodeExperiment adds
 * experiment data after an append. They are read back through RecordAt, ValueAt, ChannelValuesAt,
 * ReceivedMsAt and column reads over all records or over a stretch of them. The tests cover
 * numbering, stretches that cross the store's 512-record blocks, reset returning memory, reception
 * time 0 as a real time, very large stores, and several threads reading at once.
 */
#include "core/record_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <vector>

#include "core/experiment_decoder.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

using fixtures::AppendRecordOf;
using fixtures::CounterFrame;
using fixtures::FrameFilledWith;

// True when every channel from 70 up and every IV point is zero, as for a record that received no
// experiment data.
bool HasNoExperimentData(const TelemetryRecord& record) {
  for (int c = 70; c < kChannelCount; ++c) {
    if (record.values[c] != 0) return false;
  }
  for (const IvCurve& curve : record.curves) {
    for (const IvPoint& point : curve.points) {
      if (point.current != 0 || point.voltage != 0) return false;
    }
  }
  return true;
}

TEST(RecordStore, EmptyStoreHasNoRecords) {
  RecordStore store;
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_FALSE(store.AnyReceptionTime());
  EXPECT_TRUE(store.ChannelColumn(1).empty());
  // Numbering starts at 1, so 0 is never a record, and -1 and indices past the count are outside
  // too.
  for (int i : {-1, 0, 1, 10000, 10001}) EXPECT_FALSE(store.HasRecord(i)) << i;
}

TEST(RecordStore, AppendNumbersRecordsFromOne) {
  RecordStore store;
  AppendRecordOf(store, CounterFrame(1));
  AppendRecordOf(store, CounterFrame(2));
  EXPECT_EQ(store.RecordCount(), 2);
  // CounterFrame(n) puts n in channel 1, which tells the two records apart.
  EXPECT_EQ(store.RecordAt(1).values[1], 1);
  EXPECT_EQ(store.RecordAt(2).values[1], 2);
  EXPECT_FALSE(store.HasRecord(0));
  EXPECT_TRUE(store.HasRecord(2));
  EXPECT_FALSE(store.HasRecord(3));
}

// A channel read alone, or down all records, is the same double as the
// channel of the whole record.
TEST(RecordStore, ValueAtAndChannelColumnGiveTheRecordsValues) {
  RecordStore store;
  // Fill bytes of all zeros, two alternating bit patterns and all ones exercise every channel's
  // extraction with differing bits.
  for (const int byte : {0x00, 0x5A, 0xA5, 0xFF}) {
    AppendRecordOf(store, FrameFilledWith(static_cast<std::uint8_t>(byte)));
    DecodeExperiment(FrameFilledWith(static_cast<std::uint8_t>(byte)), store);
  }
  // For every channel, reading one value, reading a column and reading the whole record must give
  // exactly the same double.
  for (int c = 0; c < kChannelCount; ++c) {
    const std::vector<double> column = store.ChannelColumn(c);
    ASSERT_EQ(column.size(), 4u);
    for (int r = 1; r <= store.RecordCount(); ++r) {
      const TelemetryRecord record = store.RecordAt(r);
      EXPECT_EQ(store.ValueAt(r, c), record.values[c]) << r << " " << c;
      EXPECT_EQ(column[r - 1], record.values[c]) << r << " " << c;
    }
  }
}

// A column of some records is that stretch of the whole column, wherever
// the records lie among the store's blocks of 512.
TEST(RecordStore, AColumnOfSomeRecordsIsThatStretchOfTheWholeColumn) {
  RecordStore store;
  // 1300 records fill blocks 1-512 and 513-1024 and part of 1025-1536. The counter wraps at 256,
  // and the experiment fill cycles through 251 values, so a zero fill, and with it an empty curve,
  // recurs every 251 records.
  for (int r = 1; r <= 1300; ++r) {
    AppendRecordOf(store, CounterFrame(r % 256));
    DecodeExperiment(FrameFilledWith(static_cast<std::uint8_t>(r % 251)), store);
  }
  const auto stretch = [](const std::vector<double>& whole, int first, int last) {
    // Records first to last are 1-based and inclusive, so the stretch is elements first-1 up to
    // but not including last.
    return std::vector<double>(whole.begin() + (first - 1), whole.begin() + last);
  };
  // An empty curve's NaN (every 251st record), made comparable.
  const auto nan_as_minus_one = [](std::vector<double> values) {
    // NaN never equals NaN, so vectors holding an empty curve's Pmax would never compare equal;
    // mapping NaN to -1 makes them comparable.
    for (double& value : values) value = std::isnan(value) ? -1 : value;
    return values;
  };
  constexpr int kTemperature = 72;
  constexpr int kPmax = 2;
  const std::vector<double> counters = store.ChannelColumn(1);
  const std::vector<double> temperatures = store.ChannelColumn(kTemperature);
  const std::vector<double> powers = store.FigureColumn(kPmax);
  for (const auto& [first, last] :
       std::vector<std::pair<int, int>>{{1, 1300}, {500, 515}, {512, 513}, {513, 1024}, {1025, 1300}, {1300, 1300}}) {
    EXPECT_EQ(store.ChannelColumn(1, first, last), stretch(counters, first, last)) << first << ".." << last;
    EXPECT_EQ(store.ChannelColumn(kTemperature, first, last), stretch(temperatures, first, last)) << first;
    EXPECT_EQ(nan_as_minus_one(store.FigureColumn(kPmax, first, last)), nan_as_minus_one(stretch(powers, first, last)))
        << first << ".." << last;
  }
  // A last record before the first gives an empty column, also when the first lies past the stored
  // records.
  EXPECT_TRUE(store.ChannelColumn(1, 8, 7).empty());
  EXPECT_TRUE(store.FigureColumn(kPmax, 1301, 1300).empty());
}

TEST(RecordStore, ResetForgetsRecordsAndNewRecordsStartAtZero) {
  RecordStore store;
  AppendRecordOf(store, FrameFilledWith(7), 1234);
  DecodeExperiment(FrameFilledWith(7), store);
  AppendRecordOf(store, FrameFilledWith(8), 5678);
  DecodeExperiment(FrameFilledWith(8), store);
  EXPECT_GT(store.MemoryBytes(), 0u);
  store.ResetRecordStore();
  // After reset the store reports no memory in use at all.
  EXPECT_EQ(store.MemoryBytes(), 0u);  // given back, not kept for the next load
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_FALSE(store.AnyReceptionTime());
  EXPECT_FALSE(store.HasRecord(1));

  AppendRecordOf(store, CounterFrame(9));
  EXPECT_EQ(store.RecordAt(1).values[1], 9);
  // The new record 1 must not inherit the experiment data or reception time of the old record 1.
  EXPECT_TRUE(HasNoExperimentData(store.RecordAt(1)));
  EXPECT_EQ(store.ReceivedMsAt(1), kUnknownTime);
  EXPECT_FALSE(store.HasRecord(2));
}

TEST(RecordStore, KeepsTheReceptionTimeGivenAlsoTheFirstMillisecond) {
  RecordStore store;
  AppendRecordOf(store, CounterFrame(1));
  EXPECT_FALSE(store.AnyReceptionTime());
  // A reception time of 0 is stored and reported like any other; only kUnknownTime means that a
  // record has none.
  AppendRecordOf(store, CounterFrame(2), 0);  // 1970-01-01T00:00:00Z, a time like any other
  EXPECT_TRUE(store.AnyReceptionTime());
  EXPECT_FALSE(store.RecordAt(1).HasReceptionTime());
  EXPECT_TRUE(store.RecordAt(2).HasReceptionTime());
  EXPECT_EQ(store.ReceivedMsAt(2), 0);
}

// Far beyond one chunk of memory, and again after a reset gave it back.
TEST(RecordStore, KeepsEveryRecordOfALargeStore) {
  RecordStore store;
  // The store is loaded twice with a reset between, so rebuilding after memory was given back is
  // covered. The counter wraps at 65536 and each reception time equals the record number, so every
  // expected value can be computed.
  constexpr int kRecords = 130'017;
  for (int round = 0; round < 2; ++round) {
    store.ResetRecordStore();
    for (int i = 1; i <= kRecords; ++i) AppendRecordOf(store, CounterFrame(i % 65536), i);
    ASSERT_EQ(store.RecordCount(), kRecords);
    const std::vector<double> column = store.ChannelColumn(1);
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_EQ(store.ValueAt(i, 1), i % 65536) << i;
      ASSERT_EQ(column[static_cast<std::size_t>(i - 1)], i % 65536) << i;
      ASSERT_EQ(store.ReceivedMsAt(i), i) << i;
    }
  }
}

// The CSV export reads the store on a helper thread while the window reads
// it too: reading changes nothing in the store, so readers on several
// threads at once see the same values (and ThreadSanitizer, which runs this
// test in scripts/test, sees no write).
TEST(RecordStore, ReadersOnSeveralThreadsAtOnceSeeTheSameValues) {
  RecordStore store;
  constexpr int kRecords = 12'000;  // more than one chunk
  for (int i = 1; i <= kRecords; ++i) {
    AppendRecordOf(store, CounterFrame(i % 65536), i);
    DecodeExperiment(FrameFilledWith(static_cast<std::uint8_t>(i)), store);
  }
  // Mixes the read paths: every channel of every record, a curve point and time sampled every 97th
  // record, and one whole column, flattened into a single list for comparison.
  const auto read_all = [&store] {
    std::vector<double> seen;
    std::array<double, kChannelCount> values;
    for (int r = 1; r <= store.RecordCount(); ++r) {
      store.ChannelValuesAt(r, values);
      seen.insert(seen.end(), values.begin(), values.end());
    }
    for (int r = 1; r <= store.RecordCount(); r += 97) {
      seen.push_back(store.RecordAt(r).curves[3].points[0].current);
      seen.push_back(static_cast<double>(store.ReceivedMsAt(r)) + store.ValueAt(r, 1));
    }
    const std::vector<double> column = store.ChannelColumn(72);
    seen.insert(seen.end(), column.begin(), column.end());
    return seen;
  };
  std::vector<std::future<std::vector<double>>> readers;
  // Two asynchronous readers run while the calling thread reads too, and each must return exactly
  // the list the calling thread saw.
  for (int thread = 0; thread < 2; ++thread) readers.push_back(std::async(std::launch::async, read_all));
  const std::vector<double> expected = read_all();
  for (std::future<std::vector<double>>& reader : readers) EXPECT_EQ(reader.get(), expected);
}

}  // namespace
}  // namespace zk5
