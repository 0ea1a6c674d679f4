/*
 * Tests DerivedChannels::Parse, which reads lines of the form "name [unit] = expression" whose
 * {names} refer to telemetry channels, solar-cell figures or earlier derived channels. Every
 * problem goes into a list as "line N: ..." text, and the bad line is left out. ValuesOf then
 * evaluates each channel against one TelemetryRecord and gives one optional per channel, in file
 * order. A value is empty when the arithmetic has no finite result, a referenced value is missing,
 * or a referenced channel has no reading.
 */
#include "core/derived_channels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zk5 {
namespace {

// Indices into TelemetryRecord::values of the channels that the formulas below name. Index 70 is
// the one reached as {TFSC_ZpXp_T}.
constexpr int kBusSysVoltage = 3;
constexpr int kObcTemp = 5;
constexpr int kFm340Cur = 10;
constexpr int kTfscZpXp = 70;

// Fails the current test if parsing reports any problem, so the value cases only need to check
// results.
DerivedChannels ParseWithoutProblems(std::string_view text) {
  std::vector<std::string> problems;
  DerivedChannels derived = DerivedChannels::Parse(text, problems);
  EXPECT_EQ(problems, std::vector<std::string>{});
  return derived;
}

// A record with a few channels set and the ZpXp curve: Isc 1000, Voc 500,
// Pmax 240, FF 0.48; the other curves empty.
TelemetryRecord SampleRecord() {
  TelemetryRecord record;
  record.values[kBusSysVoltage] = 4.116;
  record.values[kObcTemp] = -12.5;
  record.values[kFm340Cur] = 87.295;
  record.values[kTfscZpXp] = 21.5;
  // curves[0] is the curve the formulas call ZpXp. Its Pmax of 240 comes from the point (800,
  // 300), since 800 * 300 / 1000 = 240.
  record.curves[0].points = {
      {{1000, 0}, {950, 100}, {900, 200}, {800, 300}, {600, 400}, {300, 450}, {100, 480}, {0, 500}}};
  return record;
}

// Stands in for an empty optional, so that present and missing values compare in one
// EXPECT_DOUBLE_EQ. No expected value below equals it.
constexpr double kMissing = -99999;

double Or(const std::optional<double>& value) { return value.value_or(kMissing); }

TEST(DerivedChannels, ValuesAgainstTheirFormulasWorkedOutHere) {
  struct Case {
    const char* line;
    double expected;  // kMissing: no value
  };
  const TelemetryRecord record = SampleRecord();
  // The third case gives 22.5 only if ^ binds tighter than +, and the fourth gives 2 only if log
  // is the natural logarithm. Every case expecting kMissing has no finite result: 1 / (-12.5 +
  // 12.5), 0 / 0, the square root of -12.5, log(0), and 10^400, which overflows a double.
  const Case cases[] = {
      {"bus power [mW] = {bus sys voltage} * {FM340 cur}", 4.116 * 87.295},
      {"p = {BUS SYS VOLTAGE}*{ fm340 cur }", 4.116 * 87.295},  // names with letter case and blanks aside
      {"t = abs({OBC temp}) + sqrt(16) - min(3, 2) + max(1, 2) ^ 3", 12.5 + 4 - 2 + 8},
      {"l = log(1) + log10(100)", 2},
      {"f = {ZpXp Pmax} / ({ZpXp Isc} * {ZpXp Voc}) * 1000 - {ZpXp FF}", 240.0 / (1000 * 500) * 1000 - 0.48},
      {"constant = (1 + 2) * -3", -9},
      {"temperature = {TFSC_ZpXp_T} + 1", 22.5},
      {"division by zero = 1 / ({OBC temp} + 12.5)", kMissing},
      {"zero by zero = 0 / 0", kMissing},
      {"root = sqrt({OBC temp})", kMissing},
      {"logarithm = log(0)", kMissing},
      {"overflow = 10 ^ 400", kMissing},
      {"missing figure = {ZpXm Pmax} + 1", kMissing},  // the ZpXm curve is empty
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    DerivedChannels derived = ParseWithoutProblems(test.line);
    // Each single-line text must yield exactly one channel.
    ASSERT_EQ(derived.Channels().size(), 1u);
    const std::vector<std::optional<double>> values = derived.ValuesOf(record);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(Or(values[0]), test.expected);
  }
}

TEST(DerivedChannels, NoReadingOfAChannelLeavesTheValueMissing) {
  DerivedChannels derived = ParseWithoutProblems("t = {TFSC_ZpXp_T} * 0");
  TelemetryRecord record = SampleRecord();
  record.values[kTfscZpXp] = 0;  // a TFSC byte of 0
  // The formula gives 0 for any reading, so a missing result can come only from a byte of 0 in
  // channel 70 counting as no reading.
  EXPECT_FALSE(derived.ValuesOf(record)[0].has_value());
  record.values[kObcTemp] = 0;  // a value of 0 is a reading elsewhere
  EXPECT_EQ(Or(ParseWithoutProblems("t = {OBC temp} + 1").ValuesOf(record)[0]), 1);
}

TEST(DerivedChannels, ALineMayUseEarlierDerivedChannelsInFileOrder) {
  // This text covers comment lines starting with # or ;, a blank line, a CRLF ending and leading
  // blanks. {Bus Power} matches "bus power" despite its letter case, and the missing value of
  // "missing" carries on into "after missing".
  DerivedChannels derived = ParseWithoutProblems(
      "# power\n"
      "; comment lines with either sign\n"
      "\n"
      "bus power [mW] = {bus sys voltage} * {FM340 cur}\r\n"
      "  bus power W [W] = {Bus Power} / 1000\n"
      "missing = 1 / 0\n"
      "after missing = {missing} + 1\n");
  ASSERT_EQ(derived.Channels().size(), 4u);
  EXPECT_EQ(derived.Channels()[0].name, "bus power");
  EXPECT_EQ(derived.Channels()[0].unit, "mW");
  EXPECT_EQ(derived.Channels()[0].expression, "{bus sys voltage} * {FM340 cur}");
  EXPECT_EQ(derived.Channels()[1].name, "bus power W");
  EXPECT_EQ(derived.Channels()[1].unit, "W");
  // A line without brackets gets an empty unit.
  EXPECT_EQ(derived.Channels()[2].unit, "");
  // The default record is checked as well: whatever its channel values multiply to, the two
  // channels built on 1 / 0 stay missing.
  for (const TelemetryRecord& record : {SampleRecord(), TelemetryRecord{}}) {
    const std::vector<std::optional<double>> values = derived.ValuesOf(record);
    const double power = record.values[kBusSysVoltage] * record.values[kFm340Cur];
    EXPECT_DOUBLE_EQ(Or(values[0]), power);
    EXPECT_DOUBLE_EQ(Or(values[1]), power / 1000);
    EXPECT_FALSE(values[2].has_value());
    EXPECT_FALSE(values[3].has_value());
  }
}

TEST(DerivedChannels, BadLinesAreReportedWithTheirNumbersAndLeftOut) {
  struct Case {
    const char* line;
    const char* problem;
  };
  // In these messages, names have their control bytes escaped as \xNN and are cut to sixty bytes
  // followed by "...". A line may refer only to channels defined on earlier lines, so a channel
  // cannot refer to itself.
  const Case cases[] = {
      {"bus power {bus sys voltage}", "no \"=\""},
      {" = 1", "no name before \"=\""},
      {"[mW] = 1", "no name before \"=\""},
      {"a = ", "no expression after \"=\""},
      {"a mW] = 1", "a \"]\" without its \"[\""},
      {"a;b = 1",
       "\"a;b\" is not a name and a unit in brackets (no control bytes, quotes, backslashes, \";\", "
       "braces or further brackets)"},
      {"a [m\"W] = 1",
       "\"a [m\\\"W]\" is not a name and a unit in brackets (no control bytes, quotes, backslashes, "
       "\";\", braces or further brackets)"},
      {"a = {foo} * 2", "unknown channel {foo}"},
      {"a = {later} * 2", "unknown channel {later}"},
      {"a = {bus sys voltage * 2", "a \"{\" without its \"}\""},
      {"a = {bus sys {voltage}", "a \"{\" without its \"}\""},
      {"a = bus sys voltage} * 2", "a \"}\" without its \"{\""},
      {"a = {bus sys voltage} *", "the expression is not understood: Unexpected end of expression"},
      {"a = foo * 2", "the expression is not understood: Unexpected token \"foo\""},
      {"a = {OBC temp} {FM340 cur}", "the expression is not understood: Unexpected variable \"{FM340 cur}\""},
      {"a = (1", "the expression is not understood: Missing parenthesis"},
      {"a = 1, 2", "more than one expression (a \",\" outside a function)"},
      {"OBC temp = 1", "\"OBC temp\" is the name of a channel"},
      {"zpxp pmax = 1", "\"zpxp pmax\" is the name of a solar-cell figure"},
      {"later = {later}", "unknown channel {later}"},  // not itself
      {"a = {\x1b]0;a name longer than sixty bytes, which is cut short in the message}",
       "unknown channel {\\x1B]0;a name longer than sixty bytes, which is cut short in th...}"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    std::vector<std::string> problems;
    const DerivedChannels derived = DerivedChannels::Parse(std::string("good = 1\n") + test.line + "\n", problems);
    EXPECT_EQ(problems, std::vector<std::string>{std::string("line 2: ") + test.problem});
    EXPECT_EQ(derived.Channels().size(), 1u);
  }
  std::vector<std::string> problems;
  // Derived channel names clash regardless of letter case.
  const DerivedChannels twice = DerivedChannels::Parse("a = 1\nA = 2\n", problems);
  EXPECT_EQ(problems, std::vector<std::string>{"line 2: \"A\" is the name of an earlier derived channel"});
  // A file that cannot be read gives an empty optional.
  EXPECT_FALSE(ReadDerivedFile("/nonexistent/derived.ini", problems).has_value());
}

}  // namespace
}  // namespace zk5
