/*
 * Turns a user's go-to text into a record of the store. ParseRecordQuery trims the text and tries
 * a record number (an optional '#' and at most 12 digits) before a UTC moment. FindRecord then
 * checks the number against the record count, or scans all records for the earliest reception time
 * at or after the moment. Each failure gives record 0 and a message, which quotes the input when
 * it parses as neither.
 */
#include "core/record_search.h"

#include <cctype>

#include "core/quoted_text.h"
#include "core/reception_time.h"

namespace zk5 {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Reads exactly `digits` decimal digits from the front of the text.
std::optional<int> TakeDigits(std::string_view& text, std::size_t digits) {
  // The text is advanced only on success, so a failed read leaves it as it was.
  if (text.size() < digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(digits);
  return value;
}

bool TakeChar(std::string_view& text, std::string_view any_of) {
  if (text.empty() || any_of.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<RecordNumber> ParseRecordNumber(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // At most 12 digits keep the number below 10^12, well inside long long.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  // Zero is accepted here and rejected later by FindNumber's range check.
  return RecordNumber{number};
}

// YYYY-MM-DD, "T" or a blank, hh:mm, then optionally :ss, .fff and "Z".
std::optional<UtcMoment> ParseUtcMoment(std::string_view text) {
  const std::optional<int> year = TakeDigits(text, 4);
  if (!year || !TakeChar(text, "-")) return std::nullopt;
  const std::optional<int> month = TakeDigits(text, 2);
  if (!month || !TakeChar(text, "-")) return std::nullopt;
  const std::optional<int> day = TakeDigits(text, 2);
  if (!day || !TakeChar(text, "T ")) return std::nullopt;
  const std::optional<int> hour = TakeDigits(text, 2);
  if (!hour || !TakeChar(text, ":")) return std::nullopt;
  const std::optional<int> minute = TakeDigits(text, 2);
  if (!minute) return std::nullopt;
  // Seconds and milliseconds default to 0 when left out. A ':' or '.' without enough digits after
  // it leaves a nullopt that fails below.
  std::optional<int> second = 0;
  std::optional<int> millisecond = 0;
  if (TakeChar(text, ":")) {
    second = TakeDigits(text, 2);
    if (second && TakeChar(text, ".")) millisecond = TakeDigits(text, 3);
  }
  // The trailing Z is optional, so the result is ignored. Any bytes left after it make the text
  // fail.
  TakeChar(text, "Z");
  if (!second || !millisecond || !text.empty()) return std::nullopt;
  const std::optional<std::int64_t> ms = UtcMilliseconds(*year, *month, *day, *hour, *minute, *second);
  if (!ms) return std::nullopt;
  return UtcMoment{*ms + *millisecond};
}

RecordSearch Found(int record) { return {record, {}}; }
RecordSearch NoneFound(std::string problem) { return {0, std::move(problem)}; }

RecordSearch FindNumber(const RecordStore& store, RecordNumber query) {
  const int count = store.RecordCount();
  if (count == 0) return NoneFound("no records to go to");
  // Twelve digits can exceed int, so the range check runs on long long before the cast.
  if (query.number >= 1 && query.number <= count) return Found(static_cast<int>(query.number));
  return NoneFound("no record " + std::to_string(query.number) + ": the records are 1 to " + std::to_string(count));
}

RecordSearch FindTime(const RecordStore& store, UtcMoment query) {
  if (store.RecordCount() == 0) return NoneFound("no records to go to");
  if (!store.AnyReceptionTime()) return NoneFound("the records have no reception times");
  int best = 0;
  std::int64_t best_ms = 0;
  for (int record = 1; record <= store.RecordCount(); ++record) {
    const std::int64_t ms = store.ReceivedMsAt(record);
    // Records without a time, or received before the moment, are skipped, and the strict < below
    // keeps the lowest record among equal times. Example: times 10, 30 and 20 with a query of 15
    // pick the record at 20.
    if (ms == kUnknownTime || ms < query.ms) continue;
    if (best == 0 || ms < best_ms) {
      best = record;
      best_ms = ms;
    }
  }
  if (best == 0) return NoneFound("no record received at or after " + FormatUtcTime(query.ms, ' '));
  return Found(best);
}

}  // namespace

std::optional<RecordQuery> ParseRecordQuery(std::string_view text) {
  text = Trimmed(text);
  // The number is tried first, so a text of at most 12 digits is a record number, never a time.
  if (const std::optional<RecordNumber> number = ParseRecordNumber(text)) return *number;
  if (const std::optional<UtcMoment> moment = ParseUtcMoment(text)) return *moment;
  return std::nullopt;
}

RecordSearch FindRecord(const RecordStore& store, const RecordQuery& query) {
  if (const auto* number = std::get_if<RecordNumber>(&query)) return FindNumber(store, *number);
  return FindTime(store, std::get<UtcMoment>(query));
}

RecordSearch FindRecord(const RecordStore& store, std::string_view text) {
  const std::optional<RecordQuery> query = ParseRecordQuery(text);
  if (!query) return NoneFound(QuotedText(Trimmed(text)) + " is neither a record number nor a UTC time");
  return FindRecord(store, *query);
}

}  // namespace zk5
