/*
 * Checks the go-to-record search. ParseRecordQuery reads what a user types as either a
 * RecordNumber or a UtcMoment. FindRecord applies that text to a RecordStore and returns a
 * RecordSearch holding either the record found or a problem message. A number is checked against
 * the range of stored records. A time selects the record with the earliest reception time at or
 * after it, whatever its place in record order, and records without a time never match.
 */
#include "core/record_search.h"

#include <gtest/gtest.h>

#include "core/reception_time.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

// 2026-12-13 07:00:00 UTC.
constexpr std::int64_t kSeven = 1'797'145'200'000;
// One minute in milliseconds, for the offsets from kSeven below.
constexpr std::int64_t kMinute = 60'000;

// Records received at 07:00, 07:02, (none), 07:01, 07:05: the times are not
// in record order, and record 3 has none.
RecordStore TimedStore() {
  // Records are appended in this list's order, so record 3 gets kUnknownTime and record 4 the
  // 07:01 time.
  RecordStore store;
  for (std::int64_t ms : {kSeven, kSeven + 2 * kMinute, kUnknownTime, kSeven + kMinute, kSeven + 5 * kMinute})
    fixtures::AppendRecordOf(store, fixtures::CounterFrame(1), ms);
  return store;
}

TEST(RecordSearch, ReadsRecordNumbersAndUtcTimesAsTheWindowShowsThem) {
  ASSERT_EQ(FormatUtcTime(kSeven, ' '), "2026-12-13 07:00:00.000Z");
  struct Case {
    const char* text;
    std::optional<long long> number;
    std::optional<std::int64_t> ms;
  };
  // A number may be surrounded by spaces and led by #. Zero parses even though no record 0 exists;
  // FindRecord refuses it later. A time may use a space or T and may drop the seconds, or the
  // fraction and Z. A fraction must still have three digits, nothing may follow the Z, and a date
  // alone is not a time.
  const Case cases[] = {
      {"4", 4, {}},
      {" #12 ", 12, {}},
      {"0", 0, {}},
      {"2026-12-13 07:00:00.000Z", {}, kSeven},
      {"2026-12-13T07:01:30.250Z", {}, kSeven + 90'250},
      {"2026-12-13 07:02", {}, kSeven + 2 * kMinute},
      {"2026-12-13 07:02:07", {}, kSeven + 2 * kMinute + 7'000},
      {"", {}, {}},
      {"#", {}, {}},
      {"-3", {}, {}},
      {"4.5", {}, {}},
      {"abc", {}, {}},
      {"2026-12-13", {}, {}},
      {"2026-13-13 07:00", {}, {}},
      {"2026-02-30 07:00", {}, {}},
      {"2026-12-13 24:00", {}, {}},
      {"2026-12-13 07:00:00.5Z", {}, {}},
      {"2026-12-13 07:00:00.000Zx", {}, {}},
  };
  for (const Case& c : cases) {
    const std::optional<RecordQuery> query = ParseRecordQuery(c.text);
    SCOPED_TRACE(c.text);
    // A query exists exactly when one of the expected fields is set, and its alternative must then
    // match that field.
    ASSERT_EQ(query.has_value(), c.number.has_value() || c.ms.has_value());
    if (c.number) {
      ASSERT_TRUE(std::holds_alternative<RecordNumber>(*query));
      EXPECT_EQ(std::get<RecordNumber>(*query).number, *c.number);
    }
    if (c.ms) {
      ASSERT_TRUE(std::holds_alternative<UtcMoment>(*query));
      EXPECT_EQ(std::get<UtcMoment>(*query).ms, *c.ms);
    }
  }
}

TEST(RecordSearch, FindsTheNumberOrTheFirstRecordReceivedAtOrAfterTheTime) {
  const RecordStore store = TimedStore();
  struct Case {
    const char* text;
    int record;
    const char* problem;
  };
  // Numbers outside 1 to 5 are refused with the range in the message, even one too large for an
  // int. A time between records finds the earliest reception time at or after it. For 07:00:00.001
  // that is record 4 at 07:01, not record 2 at 07:02. Past 07:05 nothing remains. The message
  // quotes the text after trimming, so two spaces show as "".
  const Case cases[] = {
      {"1", 1, ""},
      {"5", 5, ""},
      {"0", 0, "no record 0: the records are 1 to 5"},
      {"6", 0, "no record 6: the records are 1 to 5"},
      {"99999999999", 0, "no record 99999999999: the records are 1 to 5"},
      {"2026-12-13 06:00", 1, ""},          // before the first
      {"2026-12-13 07:00:00.000Z", 1, ""},  // at a record's time
      {"2026-12-13 07:00:00.001Z", 4, ""},  // between: 07:01 is record 4, received before record 2
      {"2026-12-13 07:03", 5, ""},          // past record 3, which has no time
      {"2026-12-13 07:05:00.001Z", 0, "no record received at or after 2026-12-13 07:05:00.001Z"},
      {"abc", 0, "\"abc\" is neither a record number nor a UTC time"},
      {"  ", 0, "\"\" is neither a record number nor a UTC time"},
  };
  for (const Case& c : cases) {
    const RecordSearch found = FindRecord(store, std::string_view(c.text));
    EXPECT_EQ(found.record, c.record) << c.text;
    EXPECT_EQ(found.problem, c.problem) << c.text;
  }
}

TEST(RecordSearch, SaysWhenThereIsNothingToSearch) {
  // In an empty store both kinds of query report that there is nothing to search.
  RecordStore untimed;
  EXPECT_EQ(FindRecord(untimed, std::string_view("1")).problem, "no records to go to");
  EXPECT_EQ(FindRecord(untimed, std::string_view("2026-12-13 07:00")).problem, "no records to go to");
  fixtures::AppendRecordOf(untimed, fixtures::CounterFrame(1));
  EXPECT_EQ(FindRecord(untimed, std::string_view("1")).record, 1);
  // A record without a reception time can still be reached by number, but a time query then has no
  // time to compare with.
  const RecordSearch by_time = FindRecord(untimed, std::string_view("2026-12-13 07:00"));
  EXPECT_EQ(by_time.record, 0);
  EXPECT_EQ(by_time.problem, "the records have no reception times");
}

}  // namespace
}  // namespace zk5
