/*
 * Tests the InfluxDB line-protocol writer: key escaping, one record's line with its source and
 * station tags and its time in nanoseconds, the leaving out of non-finite values and untimed
 * records, and the check on station names. TimedRecord gives every channel its own value, most of
 * them not exact in binary. The exact comparisons through strtod in FieldValue then show that each
 * value is printed with enough digits to read back unchanged.
 */
#include "export/influx_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

// Only backslash, comma, blank and equals sign are escaped; '+', '-' and '/' pass through, and an
// empty key stays empty.
TEST(EscapeInfluxKey, BackslashesCommasBlanksAndEqualsSigns) {
  const struct {
    std::string_view text;
    std::string_view escaped;
  } cases[] = {
      {"RAP1_T", "RAP1_T"},
      {"bootcounter attempt", "bootcounter\\ attempt"},
      {"HK+ TimeStamp Z-/Z+", "HK+\\ TimeStamp\\ Z-/Z+"},
      {"a,b=c d", "a\\,b\\=c\\ d"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeInfluxKey(c.text), c.escaped) << c.text;
}

TelemetryRecord TimedRecord(std::int64_t received_ms) {
  TelemetryRecord record;
  // Channel c gets (0.1 + 0.2) * c - 7 in doubles. Channel 0 is exactly -7, as the expected start
  // of the line shows, while later channels carry rounding error.
  for (std::size_t c = 0; c < record.values.size(); ++c) record.values[c] = (0.1 + 0.2) * static_cast<double>(c) - 7;
  record.received_ms = received_ms;
  return record;
}

// The field value after "key=" in the line, read with strtod.
double FieldValue(const std::string& line, std::string_view channel_name) {
  // The first field follows the tag set after a blank and later ones follow a comma. Matching the
  // separator too keeps a key from being found inside a longer key that ends with the same text.
  const std::string key = (channel_name == ChannelTable[0].name ? " " : ",") + EscapeInfluxKey(channel_name) + "=";
  const std::size_t at = line.find(key);
  EXPECT_NE(at, std::string::npos) << channel_name;
  // strtod stops at the comma or blank that ends the number.
  return std::strtod(line.c_str() + at + key.size(), nullptr);
}

TEST(AppendInfluxLine, TagsEveryChannelAndTheTimeInNanoseconds) {
  const TelemetryRecord record = TimedRecord(1'797'000'000'123);
  std::string line;
  ASSERT_TRUE(AppendInfluxLine(record, {"kiss", "DK0XY a,b=c"}, line));

  EXPECT_TRUE(line.starts_with("zabrelk5,source=kiss,station=DK0XY\\ a\\,b\\=c bootcounter\\ attempt=-7,")) << line;
  // 1797000000123 ms times 1000000 gives 1797000000123000000 ns, which still fits in a signed
  // 64-bit integer.
  EXPECT_TRUE(line.ends_with(" 1797000000123000000\n")) << line;
  // A record gives exactly one line, with its only newline at the end.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  for (const Channel& channel : ChannelTable) {
    EXPECT_EQ(FieldValue(line, channel.name), record.values[channel.index]) << channel.name;
  }
}

TEST(AppendInfluxLine, WithoutAStationThereIsNoStationTag) {
  std::string line;
  // An empty station leaves out the station tag altogether, and time 0 is written as " 0".
  ASSERT_TRUE(AppendInfluxLine(TimedRecord(0), {"live", ""}, line));
  EXPECT_TRUE(line.starts_with("zabrelk5,source=live bootcounter")) << line;
  EXPECT_TRUE(line.ends_with(" 0\n")) << line;
}

TEST(AppendInfluxLine, ValuesThatAreNoFiniteNumberAreLeftOut) {
  TelemetryRecord record = TimedRecord(5);
  record.values[1] = std::nan("");
  record.values[2] = INFINITY;
  std::string line;
  ASSERT_TRUE(AppendInfluxLine(record, {"text", ""}, line));
  // Fields whose values are NaN or infinite leave no key at all. The following channel is still
  // written after a single comma.
  EXPECT_EQ(line.find("packet\\ counter="), std::string::npos);
  EXPECT_EQ(line.find("bootcounter\\ success="), std::string::npos);
  EXPECT_NE(line.find(",bus\\ sys\\ voltage="), std::string::npos);
}

TEST(InfluxLinesOf, RecordsWithoutATimeAreCountedNotWritten) {
  RecordStore store;
  // Records 1 to 4 get times 1000, none, 3000 and none, so only records 1 and 3 give lines.
  for (const std::int64_t time : {std::int64_t{1000}, kUnknownTime, std::int64_t{3000}, kUnknownTime}) {
    fixtures::AppendRecordOf(store, fixtures::FrameFilledWith(0x5A), time);
  }
  const InfluxText text = InfluxLinesOf(store, {"satnogs", ""});
  EXPECT_EQ(text.line_count, 2);
  EXPECT_EQ(text.untimed_records, 2);
  std::string expected;
  // Records are numbered from 1, so the expected text is built from the two timed records in store
  // order.
  AppendInfluxLine(store.RecordAt(1), {"satnogs", ""}, expected);
  AppendInfluxLine(store.RecordAt(3), {"satnogs", ""}, expected);
  EXPECT_EQ(text.lines, expected);
}

TEST(StationProblem, AStationMustBeAShortPrintableName) {
  // Empty, non-ASCII UTF-8, and exactly kLongestStationName bytes are all accepted.
  for (const std::string& good :
       std::vector<std::string>{"", "DK0XY", "SatNOGS 1234 Berlin-Köpenick", std::string(kLongestStationName, 'x')})
    EXPECT_EQ(StationProblem(good), std::nullopt) << good;
  // A final backslash would escape the blank that ends the tag set in line protocol. The last case
  // checks that a huge name is rejected without being echoed whole.
  const std::pair<std::string, const char*> bad[] = {
      {"DK0XY\n", "holds a control character"},
      {"\x1b]0;owned\x07", "holds a control character"},
      {"DK0XY\\", "ends in a backslash"},
      {std::string(kLongestStationName + 1, 'x'), "is longer than 64 bytes"},
      {std::string(1'000'000, 'x'), "is longer than 64 bytes"},
  };
  for (const auto& [station, problem] : bad) {
    const std::optional<std::string> said = StationProblem(station);
    ASSERT_TRUE(said.has_value()) << station.substr(0, 80);
    EXPECT_TRUE(said->starts_with(problem)) << *said;
    // The message stays short whatever the station's length.
    EXPECT_LT(said->size(), 120u);
  }
}

}  // namespace
}  // namespace zk5
