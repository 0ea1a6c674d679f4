// The window's alarm log without the window: records decided in slices,
// readings a record lacks, acknowledgement and the worst level left.

#include "ui/alarm_history.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

constexpr int kPacketCounter = 1;
constexpr int kTfscZpXp = 70;  // 0 (no experiment frame) is no reading

struct Change {
  int record;
  int channel;
  LimitLevel from;
  LimitLevel to;
  double value;
  bool operator==(const Change&) const = default;
};

std::vector<Change> ChangesOf(const AlarmHistory& history) {
  std::vector<Change> changes;
  for (const AlarmEntry& e : history.Entries()) changes.push_back({e.record, e.channel, e.from, e.to, e.value});
  return changes;
}

RecordStore StoreOfCounters(const std::vector<int>& counters) {
  RecordStore store;
  for (const int counter : counters) fixtures::AppendRecordOf(store, fixtures::CounterFrame(counter));
  return store;
}

// Runs at the new level must be `persist` long; a run broken by another
// level starts over.
const std::vector<int> kCounters = {1, 6, 7, 9, 6, 6, 6, 9, 10, 2, 9, 9, 12, 3, 3, 4, 9, 9};
const std::vector<Change> kExpected = {
    {7, kPacketCounter, LimitLevel::kWithin, LimitLevel::kYellow, 6},
    {13, kPacketCounter, LimitLevel::kYellow, LimitLevel::kRed, 12},
    {16, kPacketCounter, LimitLevel::kRed, LimitLevel::kWithin, 4},
};

TEST(AlarmHistory, RecordsDecidedInSlicesGiveTheChangesOfAllAtOnceAndEachRecordOnce) {
  const LimitsTable limits = ParseLimitsText("packet counter = yellow_high 5, red_high 8, persist 3\n");
  const RecordStore store = StoreOfCounters(kCounters);
  for (const int slice : {1, 4, 100}) {
    SCOPED_TRACE(slice);
    AlarmHistory history(limits);
    int decided = 0;
    while (history.DecidedRecords() < store.RecordCount())
      decided += history.DecideRecords(store, store.RecordCount(), slice);
    EXPECT_EQ(decided, store.RecordCount());
    EXPECT_EQ(history.DecideRecords(store, store.RecordCount(), slice), 0);  // nothing decided twice
    EXPECT_EQ(ChangesOf(history), kExpected);
  }
}

TEST(AlarmHistory, OnlyRecordsUpToTheLastGivenAreDecided) {
  const LimitsTable limits = ParseLimitsText("packet counter = yellow_high 5, red_high 8, persist 3\n");
  const RecordStore store = StoreOfCounters(kCounters);
  AlarmHistory history(limits);
  EXPECT_EQ(history.DecideRecords(store, 12, 1000), 12);
  EXPECT_EQ(ChangesOf(history), std::vector<Change>(kExpected.begin(), kExpected.begin() + 1));
  // No limit on the count, as a live run asks for every complete record.
  EXPECT_EQ(history.DecideRecords(store, 13, std::numeric_limits<int>::max()), 1);
  EXPECT_EQ(ChangesOf(history), std::vector<Change>(kExpected.begin(), kExpected.begin() + 2));
}

TEST(AlarmHistory, ARecordWithoutAReadingNeitherChangesNorBreaksARun) {
  const LimitsTable limits = ParseLimitsText("TFSC_ZpXp_T = yellow_high 5, persist 2\n");
  RecordStore store;
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(1));  // no experiment frame: no TFSC reading
  EXPECT_TRUE(store.ValueAt(1, kTfscZpXp) == 0);
  AlarmHistory history(limits);
  history.DecideRecords(store, 1, 10);
  EXPECT_TRUE(history.Entries().empty());  // 0 would be within, but it is no reading
}

TEST(AlarmHistory, AcknowledgingCountsDownAndTheWorstLevelLeftColoursTheCount) {
  const LimitsTable limits = ParseLimitsText("packet counter = yellow_high 5, red_high 8, persist 3\n");
  const RecordStore store = StoreOfCounters(kCounters);
  AlarmHistory history(limits);
  history.DecideRecords(store, store.RecordCount(), store.RecordCount());
  EXPECT_EQ(history.UnacknowledgedCount(), 3);
  EXPECT_EQ(history.WorstUnacknowledged(), LimitLevel::kRed);
  history.Acknowledge(1);  // the change to red
  history.Acknowledge(1);  // twice counts once
  EXPECT_EQ(history.UnacknowledgedCount(), 2);
  EXPECT_EQ(history.WorstUnacknowledged(), LimitLevel::kYellow);
  history.Acknowledge(0);
  EXPECT_EQ(history.WorstUnacknowledged(), LimitLevel::kWithin);  // a return to within is left
  history.AcknowledgeAll();
  EXPECT_EQ(history.UnacknowledgedCount(), 0);
  EXPECT_EQ(history.WorstUnacknowledged(), std::nullopt);
  EXPECT_TRUE(history.Entries()[2].acknowledged);
}

TEST(AlarmHistory, StartingOverTakesTheLimitsAsTheyAreNow) {
  LimitsTable limits = ParseLimitsText("packet counter = yellow_high 5, red_high 8, persist 3\n");
  const RecordStore store = StoreOfCounters(kCounters);
  AlarmHistory history(limits);
  history.DecideRecords(store, store.RecordCount(), store.RecordCount());
  limits = ParseLimitsText("packet counter = red_high 11\n");
  history.StartOver();
  EXPECT_TRUE(history.Entries().empty());
  EXPECT_EQ(history.UnacknowledgedCount(), 0);
  history.DecideRecords(store, store.RecordCount(), store.RecordCount());
  EXPECT_EQ(ChangesOf(history), (std::vector<Change>{
                                    {13, kPacketCounter, LimitLevel::kWithin, LimitLevel::kRed, 12},
                                    {14, kPacketCounter, LimitLevel::kRed, LimitLevel::kWithin, 3},
                                }));
  EXPECT_EQ(history.ChannelName(kPacketCounter), "packet counter");
  EXPECT_EQ(history.ValueText(history.Entries()[0], ","), "12");
}

}  // namespace
}  // namespace zk5
