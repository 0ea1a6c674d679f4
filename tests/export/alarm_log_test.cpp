/*
 * Checks the alarm log. ChannelAlarmLog compares each record's channel values with a LimitsTable
 * parsed from text and appends a line whenever a channel's level changes. WriteAlarmLog runs that
 * over every record of a store and writes the result, after a header, into an OutputFile. Fields
 * are separated by semicolons and lines end in CRLF. The time field is empty for a record without
 * a reception time, and values are written with two decimals using the separator passed in.
 */
#include "export/alarm_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/housekeeping_decoder.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

// A record whose OBC temp reads `temperature` and TFSC_ZpXp_T `tfsc` (0: no
// reading), received at `received_ms`.
TelemetryRecord RecordWith(double temperature, double tfsc, std::int64_t received_ms = kUnknownTime) {
  // Only channels 5 and 70 are set; every other channel keeps its default.
  TelemetryRecord record;
  record.values[5] = temperature;
  record.values[70] = tfsc;
  record.received_ms = received_ms;
  return record;
}

TEST(ChannelAlarmLog, EachChangeIsALineWithTheRecordItsTimeTheLevelsAndTheValue) {
  const LimitsTable limits = ParseLimitsText(
      "OBC temp = yellow_high 45, red_high 60, persist 2\n"
      "TFSC_ZpXp_T = yellow_low -20\n");
  ChannelAlarmLog log(limits, ",");
  const std::int64_t noon = *UtcMilliseconds(2026, 12, 13, 12, 0, 0);
  // With persist 2, OBC temp changes level only after holding one for two records. So yellow at
  // record 2 and red at record 3 give no line, and red at records 3 and 4 gives the line at record
  // 4. The single within reading at record 5 never persists, so no further OBC line appears. TFSC
  // uses persist 1: yellow at 2, no reading at 4 skipped, within at 5.
  const TelemetryRecord records[] = {
      RecordWith(20, 0),  RecordWith(46.5, -25.105), RecordWith(61, -30, noon), RecordWith(61.234, 0, noon + 1500),
      RecordWith(40, 10), RecordWith(61, 10),        RecordWith(40, 10),
  };
  std::string lines;
  for (int r = 1; r <= static_cast<int>(std::size(records)); ++r) log.AppendChanges(r, records[r - 1], lines);
  EXPECT_EQ(lines,
            "2;;TFSC_ZpXp_T;within;yellow;-25,11\r\n"  // persist 1
            "4;2026-12-13T12:00:01.500Z;OBC temp;within;red;61,23\r\n"
            "5;;TFSC_ZpXp_T;yellow;within;10,00\r\n");  // record 4's TFSC had no reading
}

TEST(WriteAlarmLog, TheHeaderThenTheChangesOfEveryRecordOfTheStore) {
  RecordStore store;
  // Counters 9 at records 2 and 3 hold red for two records, giving the line at record 3; the lone
  // 2 at record 4 never persists. DecodeHousekeeping gives no reception times, so the time field
  // stays empty.
  for (const int counter : {1, 9, 9, 2, 9}) DecodeHousekeeping(fixtures::CounterFrame(counter), store);
  const LimitsTable limits = ParseLimitsText("packet counter = red_high 5, persist 2\n");
  fixtures::TempDir dir;
  OutputFile output(dir.PathOf("alarms.csv"));
  WriteAlarmLog(limits, store, ".", output);
  // The file is read only after Commit succeeds.
  ASSERT_TRUE(output.Commit());
  std::ifstream file(dir.PathOf("alarms.csv"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
            "record;time;channel;from;to;value\r\n"
            "3;;packet counter;within;red;9.00\r\n");
}

}  // namespace
}  // namespace zk5
