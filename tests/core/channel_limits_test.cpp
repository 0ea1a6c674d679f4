/*
 * Tests the parsing of limits lines of the form "channel = word number, ..." and the level that
 * parsed limits give a value. ParseLimitsLine returns either a channel with its ChannelLimits or a
 * problem text; blank and comment lines give neither. ParseLimitsText applies it to each line,
 * keeps the good lines, reports each bad one with its line number, and lets a later line for a
 * channel replace an earlier one. When names of channels beyond the table are passed, lines may
 * name those channels too, and they are reached through Of from kChannelCount on.
 */
#include "core/channel_limits.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

// Marks a bound that is not given, so the expected bounds can be plain doubles; no case uses -999
// as a real bound.
constexpr double kNone = -999;  // a bound not given

struct GoodLine {
  const char* text;
  int channel;
  double red_low, yellow_low, yellow_high, red_high;
};

// Maps an unset bound to kNone so that it compares equal to the kNone column.
double Or(const std::optional<double>& bound) { return bound.value_or(kNone); }

TEST(ChannelLimits, GoodLinesGiveTheChannelAndItsBounds) {
  // Channel names match ignoring case and surrounding spaces, and bound words ignore case. Numbers
  // take signs and exponents, a trailing carriage return is dropped, and a yellow bound equal to
  // its red bound is accepted.
  const GoodLine lines[] = {
      {"bus sys voltage = red_low 3.0, yellow_low 3.3, yellow_high 4.3, red_high 4.5", 3, 3.0, 3.3, 4.3, 4.5},
      {"OBC temp = yellow_high 45, red_high 60", 5, kNone, kNone, 45, 60},
      {"  obc TEMP=red_high 60  ", 5, kNone, kNone, kNone, 60},
      {"bus dep voltage = RED_LOW -1.5e0,yellow_low +2", 4, -1.5, 2, kNone, kNone},
      {"packet counter = red_high 5, yellow_high 5\r", 1, kNone, kNone, 5, 5},  // equal bounds, any order of words
  };
  for (const GoodLine& good : lines) {
    SCOPED_TRACE(good.text);
    const LimitsLineResult result = ParseLimitsLine(good.text);
    EXPECT_EQ(result.problem, "");
    ASSERT_TRUE(result.line.has_value());
    EXPECT_EQ(result.line->channel, good.channel);
    const ChannelLimits& limits = result.line->limits;
    EXPECT_EQ(Or(limits.red_low), good.red_low);
    EXPECT_EQ(Or(limits.yellow_low), good.yellow_low);
    EXPECT_EQ(Or(limits.yellow_high), good.yellow_high);
    EXPECT_EQ(Or(limits.red_high), good.red_high);
  }
}

TEST(ChannelLimits, SkippedAndBadLinesAreToldApart) {
  struct Case {
    const char* text;
    const char* problem;  // empty for a line that is skipped
  };
  // Bounds must run red_low ≤ yellow_low ≤ yellow_high ≤ red_high across both sides, so red_low
  // 4.1 above yellow_high 4 is refused. A line with persist but no bound still counts as having no
  // bound.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"# bus sys voltage = red_low x", ""},
      {"bus sys voltage red_low 3", "no \"=\""},
      {"bus voltage = red_low 3", "no channel is named \"bus voltage\""},
      {"bus sys voltage = ", "no bound"},
      {"bus sys voltage = , ,", "\"\" is not a word and a number"},
      {"bus sys voltage = red_low", "\"red_low\" is not a word and a number"},
      {"bus sys voltage = orange_low 3", "unknown bound \"orange_low\""},
      {"bus sys voltage = red_low 3V", "\"3V\" is not a number"},
      {"bus sys voltage = red_low nan", "\"nan\" is not a number"},
      {"bus sys voltage = red_low 3, red_low 2", "red_low is given twice"},
      {"bus sys voltage = red_low 3.5, yellow_low 3.3", "bounds out of order"},
      {"bus sys voltage = yellow_high 4, red_low 4.1", "bounds out of order"},
      {"OBC temp = persist 3", "no bound"},
      {"OBC temp = red_high 60, persist 0", "persist needs a whole number from 1, not \"0\""},
      {"OBC temp = red_high 60, persist 2.5", "persist needs a whole number from 1, not \"2.5\""},
      {"OBC temp = red_high 60, persist x", "persist needs a whole number from 1, not \"x\""},
      {"OBC temp = red_high 60, persist 2, persist 3", "persist is given twice"},
  };
  // A bad line gives no line at all, not a partial one, alongside its problem.
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    const LimitsLineResult result = ParseLimitsLine(text);
    EXPECT_FALSE(result.line.has_value());
    EXPECT_EQ(result.problem, problem);
  }
}

TEST(ChannelLimits, PersistIsOneUnlessTheLineGivesIt) {
  // Persist may stand anywhere among the bounds, and its word ignores case like the bound words.
  const std::pair<const char*, int> cases[] = {
      {"OBC temp = yellow_high 45, red_high 60", 1},
      {"OBC temp = yellow_high 45, red_high 60, persist 3", 3},
      {"OBC temp = PERSIST 12 ,red_high 60", 12},
  };
  for (const auto& [text, persist] : cases) {
    SCOPED_TRACE(text);
    const LimitsLineResult result = ParseLimitsLine(text);
    ASSERT_TRUE(result.line.has_value()) << result.problem;
    EXPECT_EQ(result.line->limits.persist, persist);
    EXPECT_EQ(result.line->limits.red_high, 60);
  }
}

TEST(ChannelLimits, LevelsAreRedOutsideRedBoundsYellowOutsideYellowOnesAndWithinOnABound) {
  const ChannelLimits limits =
      ParseLimitsLine("bus sys voltage = red_low 3, yellow_low 3.3, yellow_high 4.3, red_high 4.5").line->limits;
  // A value on a bound takes the milder level: 3 is yellow, not red, and 3.3 is within. Only
  // values strictly beyond a bound move up, so 2.99 is red and 3.29 yellow.
  const std::pair<double, LimitLevel> cases[] = {
      {2.99, LimitLevel::kRed},   {3, LimitLevel::kYellow},    {3.29, LimitLevel::kYellow}, {3.3, LimitLevel::kWithin},
      {4.3, LimitLevel::kWithin}, {4.31, LimitLevel::kYellow}, {4.5, LimitLevel::kYellow},  {4.51, LimitLevel::kRed},
  };
  for (const auto& [value, level] : cases) EXPECT_EQ(limits.LevelOf(value), level) << value;

  const ChannelLimits red_only = ParseLimitsLine("OBC temp = red_high 60").line->limits;
  // With only red_high given, any value up to 60 is within, and limits with no bounds at all put
  // every value within.
  EXPECT_EQ(red_only.LevelOf(-100), LimitLevel::kWithin);
  EXPECT_EQ(red_only.LevelOf(61), LimitLevel::kRed);
  EXPECT_EQ(ChannelLimits().LevelOf(1e300), LimitLevel::kWithin);
}

TEST(ChannelLimits, AFileKeepsItsGoodLinesAndReportsEachBadOneWithItsNumber) {
  const LimitsTable table = ParseLimitsText(
      "# power\r\n"
      "bus sys voltage = red_low 3\r\n"
      "bus voltage = red_low 3\n"
      "OBC temp = yellow_high 45\n"
      "OBC temp = red_high 60\n"
      "\n"
      "bus dep voltage = yellow_low x");
  // Channels 3 and 5 are bus sys voltage and OBC temp, as in the first test; channel 4, bus dep
  // voltage, stays empty because its only line was bad.
  EXPECT_TRUE(table.Any());
  EXPECT_EQ(table.problems,
            (std::vector<std::string>{"line 3: no channel is named \"bus voltage\"", "line 7: \"x\" is not a number"}));
  EXPECT_EQ(table.LevelOf(3, 2.9), LimitLevel::kRed);
  // Under the first OBC temp line, 50 would be yellow; the second line replaced it, leaving only
  // red_high 60.
  EXPECT_EQ(table.LevelOf(5, 50), LimitLevel::kWithin);  // the later line replaced the earlier
  EXPECT_EQ(table.LevelOf(5, 61), LimitLevel::kRed);
  EXPECT_FALSE(table.channels[4].Any());
  EXPECT_FALSE(ParseLimitsText("# nothing\n").Any());
  // A file that cannot be read gives no table.
  EXPECT_FALSE(ReadLimitsFile("/nonexistent/limits.ini").has_value());
}

// Given the names of the channels beyond the table (figures, derived
// channels), lines may name them; without, such a line names no channel, as
// it always did.
TEST(ChannelLimits, LinesNameChannelsBeyondTheTableWhenTheirNamesAreGiven) {
  const std::string text =
      "ZpXp Pmax = yellow_low 200, red_low 100\n"
      "bus POWER = red_high 900, persist 2\n"
      "OBC temp = yellow_high 45\n";
  const std::vector<std::string> names{"ZpXp Isc", "ZpXp Voc", "ZpXp Pmax", "bus power"};
  const LimitsTable table = ParseLimitsText(text, names);
  EXPECT_EQ(table.problems, std::vector<std::string>{});
  ASSERT_EQ(table.more.size(), names.size());
  // Extra names take channel numbers from kChannelCount on, in the order given, so ZpXp Pmax is
  // kChannelCount + 2. They match ignoring case, as "bus POWER" shows.
  EXPECT_EQ(table.Of(kChannelCount + 2).yellow_low, 200);
  EXPECT_EQ(table.LevelOf(kChannelCount + 2, 150), LimitLevel::kYellow);
  EXPECT_EQ(table.LevelOf(kChannelCount + 2, 50), LimitLevel::kRed);
  EXPECT_EQ(table.Of(kChannelCount + 3).persist, 2);
  EXPECT_FALSE(table.Of(kChannelCount).Any());
  EXPECT_FALSE(table.Of(kChannelCount + 10).Any());  // beyond the names given
  EXPECT_EQ(table.LevelOf(5, 46), LimitLevel::kYellow);

  // Without the names, the same text reports both unknown channels but still keeps the OBC temp
  // line.
  const LimitsTable without = ParseLimitsText(text);
  EXPECT_TRUE(without.more.empty());
  EXPECT_EQ(without.problems, (std::vector<std::string>{"line 1: no channel is named \"ZpXp Pmax\"",
                                                        "line 2: no channel is named \"bus POWER\""}));
  EXPECT_EQ(without.LevelOf(5, 46), LimitLevel::kYellow);
}

}  // namespace
}  // namespace zk5
