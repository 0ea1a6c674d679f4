/*
 * Checks the UTC calendar conversions. UtcMilliseconds turns a calendar date and time into
 * milliseconds since 1970-01-01T00:00:00Z, or declines it with an empty optional. FormatUtcTime
 * writes such a count as ISO text with three fraction digits and a trailing Z. ParseUtcTime reads
 * that text back. The tests tie the three together through round trips: a computed time plus some
 * milliseconds must format to the expected text, and formatted text must parse back to the same
 * count.
 */
#include "core/reception_time.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(ReceptionTime, CalendarTimesAndTheirIsoText) {
  struct Case {
    int year, month, day, hour, minute, second;
    int milliseconds;
    std::string text;
  };
  // The cases cover the epoch, the leap days of 2000 and 2024, a year's last millisecond, and
  // 2100, whose February 29 is refused in the next test.
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 0, 0, "1970-01-01T00:00:00.000Z"},
      {1990, 1, 1, 0, 0, 0, 0, "1990-01-01T00:00:00.000Z"},
      {2000, 2, 29, 12, 0, 0, 1, "2000-02-29T12:00:00.001Z"},  // a century divisible by 400: a leap year
      {2024, 2, 29, 23, 59, 59, 999, "2024-02-29T23:59:59.999Z"},
      {2025, 12, 31, 23, 59, 59, 999, "2025-12-31T23:59:59.999Z"},
      {2026, 12, 13, 1, 2, 3, 456, "2026-12-13T01:02:03.456Z"},
      {2100, 1, 1, 0, 0, 0, 0, "2100-01-01T00:00:00.000Z"},
  };
  for (const Case& test : cases) {
    // UtcMilliseconds takes whole seconds only, so the milliseconds are added to its result before
    // formatting.
    const auto time = UtcMilliseconds(test.year, test.month, test.day, test.hour, test.minute, test.second);
    ASSERT_TRUE(time) << test.text;
    EXPECT_EQ(FormatUtcTime(*time + test.milliseconds), test.text);
  }
  // The epoch itself is 0, so a zero result is a valid time; success is told by the optional
  // having a value, not by a nonzero count.
  EXPECT_EQ(UtcMilliseconds(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(UtcMilliseconds(2025, 12, 13, 1, 21, 33), 1'765'588'893'000);
  // The second argument replaces the T between date and time; the Z is still written.
  EXPECT_EQ(FormatUtcTime(1'765'588'893'560, ' '), "2025-12-13 01:21:33.560Z");
}

TEST(ReceptionTime, DatesAndTimesThatDoNotExist) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  // Each case breaks one field. They are month 0 or 13, day 0, April 31, and February 29 in a
  // common year and in 2100 (divisible by 100 but not 400). The rest are hour 24, minute 60,
  // second 60 (so no leap second is accepted) and a negative hour.
  const Case cases[] = {
      {2025, 0, 1, 0, 0, 0},  {2025, 13, 1, 0, 0, 0}, {2025, 1, 0, 0, 0, 0},  {2025, 4, 31, 0, 0, 0},
      {2025, 2, 29, 0, 0, 0}, {2100, 2, 29, 0, 0, 0}, {2025, 1, 1, 24, 0, 0}, {2025, 1, 1, 0, 60, 0},
      {2025, 1, 1, 0, 0, 60}, {2025, 1, 1, -1, 0, 0},
  };
  for (const Case& test : cases) {
    EXPECT_FALSE(UtcMilliseconds(test.year, test.month, test.day, test.hour, test.minute, test.second))
        << test.year << "-" << test.month << "-" << test.day << " " << test.hour << ":" << test.minute << ":"
        << test.second;
  }
}

// The times a user gives on the command line: the text FormatUtcTime writes,
// or the same to the second.
TEST(ReceptionTime, IsoTextReadBack) {
  // The reference second, dereferenced unchecked because the previous test shows this date exists;
  // the cases add milliseconds to it.
  const std::int64_t second = *UtcMilliseconds(2026, 12, 13, 1, 2, 3);
  struct Case {
    const char* text;
    std::optional<std::int64_t> time;
  };
  // Only the T form ending in Z is read, with either no fraction or exactly three digits. A space
  // separator, a missing Z, two fraction digits, a one-digit hour, a non-digit, an impossible date
  // or empty text all give nullopt.
  const Case cases[] = {
      {"2026-12-13T01:02:03Z", second},
      {"2026-12-13T01:02:03.456Z", second + 456},
      {"2024-02-29T23:59:59.999Z", *UtcMilliseconds(2024, 2, 29, 23, 59, 59) + 999},
      {"2026-12-13 01:02:03Z", std::nullopt},  // no T
      {"2026-12-13T01:02:03", std::nullopt},   // no Z: not said to be UTC
      {"2026-12-13T01:02:03.45Z", std::nullopt},
      {"2026-12-13T1:02:03Z", std::nullopt},
      {"2026-12-13T01:02:0xZ", std::nullopt},
      {"2025-02-29T00:00:00Z", std::nullopt},  // no such day
      {"2026-12-13T24:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& test : cases) EXPECT_EQ(ParseUtcTime(test.text), test.time) << test.text;
  // Text written by FormatUtcTime reads back to the very millisecond it came from.
  EXPECT_EQ(ParseUtcTime(FormatUtcTime(second + 7)), second + 7);
}

}  // namespace
}  // namespace zk5
