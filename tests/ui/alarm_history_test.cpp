// The window's alarm log without the window: records decided in slices,
// readings a record lacks, acknowledgement and the worst level left.

#include "ui/alarm_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <random>
#include <vector>

#include "export/alarm_log.h"
#include "export/number_format.h"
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

std::string ShortestText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A derived channel's alarms follow its values as a table channel's do; a
// solar-cell figure of an empty curve is no reading, never a 0 below its
// limit.
TEST(AlarmHistory, DerivedChannelsAndSolarCellFiguresRaiseAlarmsOfTheirOwn) {
  std::vector<std::string> problems;
  AnalysisChannels channels(DerivedChannels::Parse("twice = 2 * {packet counter}", problems));
  const LimitsTable limits = ParseLimitsText(
      "twice = yellow_high 10, red_high 16, persist 3\nZpXp Pmax = yellow_low 5\n", channels.NamesBeyondTable());
  ASSERT_TRUE(limits.problems.empty());
  const RecordStore store = StoreOfCounters(kCounters);  // no experiment frame: every curve empty
  AlarmHistory history(limits, channels);
  history.DecideRecords(store, store.RecordCount(), store.RecordCount());
  const int twice = AnalysisChannels::kFirstDerived;
  EXPECT_EQ(ChangesOf(history), (std::vector<Change>{
                                    {7, twice, LimitLevel::kWithin, LimitLevel::kYellow, 12},
                                    {13, twice, LimitLevel::kYellow, LimitLevel::kRed, 24},
                                    {16, twice, LimitLevel::kRed, LimitLevel::kWithin, 8},
                                }));
  EXPECT_EQ(history.ChannelName(twice), "twice");
}

// The window's log and the command's (export/alarm_log.h) over the same
// records: random frames without experiment data (so the TFSC channels have
// no reading), limits on every channel around its values, persist 1 to 3.
TEST(AlarmHistory, HoldsTheChangesTheCommandsAlarmLogWrites) {
  constexpr int kRecords = 400;
  std::mt19937 random(7);
  RecordStore store;
  for (int r = 0; r < kRecords; ++r) {
    FrameBytes frame;
    for (int p = FrameBytes::kFirstInformationPosition; p <= FrameBytes::kPositions; ++p)
      frame.Set(p, static_cast<std::uint8_t>(random() % 256));
    fixtures::AppendRecordOf(store, frame);
  }
  std::string limits_text;
  for (int c = 0; c < kChannelCount; ++c) {
    std::vector<double> values;
    for (int r = 1; r <= kRecords; ++r) values.push_back(store.ValueAt(r, c));
    std::sort(values.begin(), values.end());
    const double yellow = values[kRecords / 2];
    const double red = values[kRecords * 9 / 10];
    if (!(yellow < red)) continue;
    limits_text += std::string(ChannelTable[static_cast<std::size_t>(c)].name) + " = yellow_high " +
                   ShortestText(yellow) + ", red_high " + ShortestText(red) + ", persist " + std::to_string(c % 3 + 1) +
                   "\n";
  }
  limits_text += "TFSC_ZpXp_T = yellow_low 5\n";  // 0, no reading, would be yellow
  const LimitsTable limits = ParseLimitsText(limits_text);
  ASSERT_TRUE(limits.problems.empty());

  AlarmHistory history(limits);
  history.DecideRecords(store, kRecords, kRecords);
  std::string window_lines;
  for (const AlarmEntry& e : history.Entries()) {
    window_lines += std::to_string(e.record) + ";;" + history.ChannelName(e.channel) + ";" +
                    std::string(LevelName(e.from)) + ";" + std::string(LevelName(e.to)) + ";" +
                    FormatFixed2(e.value, ".") + "\r\n";
  }
  ChannelAlarmLog command(limits, ".");
  std::string command_lines;
  for (int r = 1; r <= kRecords; ++r) command.AppendChanges(r, store.RecordAt(r), command_lines);
  EXPECT_GT(history.Entries().size(), 100u);
  EXPECT_EQ(window_lines, command_lines);
}

}  // namespace
}  // namespace zk5
