#include "core/alarm_tracker.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zk5 {
namespace {

// Levels as letters, one a record: W within, Y yellow, R red, - no reading.
std::optional<LimitLevel> LevelOfLetter(char letter) {
  switch (letter) {
    case 'Y':
      return LimitLevel::kYellow;
    case 'R':
      return LimitLevel::kRed;
    case 'W':
      return LimitLevel::kWithin;
  }
  return std::nullopt;
}

// The changes as "record:from>to" with levels as letters.
std::string ChangesOf(int persist, std::string_view letters) {
  AlarmTracker tracker({persist});
  std::string changes;
  for (std::size_t r = 0; r < letters.size(); ++r) {
    if (const std::optional<AlarmChange> change = tracker.Observe(0, LevelOfLetter(letters[r]))) {
      if (!changes.empty()) changes += ' ';
      changes += std::to_string(r + 1) + ':' + std::string(LevelName(change->from).substr(0, 1)) + '>' +
                 std::string(LevelName(change->to).substr(0, 1));
    }
  }
  return changes;
}

TEST(AlarmTracker, AnAlarmTakesALevelOnlyAfterPersistRecordsInARowAtIt) {
  struct Case {
    int persist;
    const char* levels;
    const char* changes;  // "record:from>to", levels by their first letter
  };
  const Case cases[] = {
      {1, "WWW", ""},
      {1, "WYRYW", "2:w>y 3:y>r 4:r>y 5:y>w"},
      {1, "RRRW", "1:w>r 4:r>w"},
      {3, "WYYWYYY", "7:w>y"},             // a run broken by a record within starts again
      {3, "YYYRRYRRR", "3:w>y 9:y>r"},     // red twice is not three times
      {3, "YRYRYRYRYR", ""},               // flickering never settles
      {2, "YRYRYRRW", "7:w>r"},            // until one level stays
      {2, "YYWRR", "2:w>y 5:y>r"},         // within once does not bring the alarm back
      {2, "RRWWYY", "2:w>r 4:r>w 6:w>y"},  //
      {2, "Y-Y", "3:w>y"},                 // no reading neither counts nor breaks the run
      {2, "RR--W-WR", "2:w>r 7:r>w"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.persist) + " " + test.levels);
    EXPECT_EQ(ChangesOf(test.persist, test.levels), test.changes);
  }
}

TEST(AlarmTracker, ChannelsKeepTheirOwnPersistAndRuns) {
  AlarmTracker tracker({1, 2});
  EXPECT_EQ(tracker.ChannelCount(), 2);
  EXPECT_TRUE(tracker.Observe(0, LimitLevel::kRed).has_value());
  EXPECT_FALSE(tracker.Observe(1, LimitLevel::kRed).has_value());
  EXPECT_FALSE(tracker.Observe(0, LimitLevel::kRed).has_value());
  const std::optional<AlarmChange> second = tracker.Observe(1, LimitLevel::kRed);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->channel, 1);
  EXPECT_EQ(second->from, LimitLevel::kWithin);
  EXPECT_EQ(second->to, LimitLevel::kRed);
  EXPECT_EQ(tracker.AlarmLevel(0), LimitLevel::kRed);
}

TEST(ChannelAlarms, ChannelsFollowTheirLimitsLinesAndATfscByteOf0IsNoReading) {
  const LimitsTable limits = ParseLimitsText(
      "OBC temp = yellow_high 45, red_high 60, persist 2\n"
      "TFSC_ZpXp_T = red_low -50\n");
  ChannelAlarms alarms(limits);
  TelemetryRecord record;
  record.values[5] = 50;  // OBC temp yellow, once
  record.values[70] = 0;  // no reading: not below -50
  EXPECT_TRUE(alarms.Observe(record).empty());
  record.values[70] = -60;  // TFSC red at once (persist 1)
  const std::vector<AlarmChange> changes = alarms.Observe(record);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].channel, 5);
  EXPECT_EQ(changes[0].to, LimitLevel::kYellow);
  EXPECT_EQ(changes[1].channel, 70);
  EXPECT_EQ(changes[1].to, LimitLevel::kRed);
  record.values[70] = 0;
  EXPECT_TRUE(alarms.Observe(record).empty());  // a record without a reading keeps the alarm
}

// The alarms of channels beyond the table follow the values the caller
// gives for them; NaN, no value, keeps the alarm.
TEST(ChannelAlarms, ChannelsBeyondTheTableFollowTheValuesGiven) {
  const LimitsTable limits = ParseLimitsText("bus power = red_high 900, persist 2\n", {"ZpXp Isc", "bus power"});
  ChannelAlarms alarms(limits);
  const TelemetryRecord record;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(alarms.Observe(record, {kNone, 950}).empty());
  EXPECT_TRUE(alarms.Observe(record, {kNone, kNone}).empty());
  const std::vector<AlarmChange> changes = alarms.Observe(record, {kNone, 960});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].channel, kChannelCount + 1);
  EXPECT_EQ(changes[0].to, LimitLevel::kRed);
  EXPECT_TRUE(alarms.Observe(record).empty());  // without values: as before
}

}  // namespace
}  // namespace zk5
