/*
 * Turns archive passes into rows of the pass table, turns typed text into a time range, and reads
 * a chosen selection from the archive. TableTime and ParseTypedTime convert between milliseconds
 * and the date-blank-time form the table and the range fields show. ReadChoice and ChoiceText both
 * switch on the same three kinds of ArchiveChoice.
 */
#include "archive/pass_choice.h"

#include <filesystem>

namespace zk5 {
namespace {

// A time as the table and the range fields show it, to the second.
std::string TableTime(std::int64_t milliseconds) {
  std::string text = FormatUtcTime(milliseconds, ' ');
  const std::size_t fraction = text.find('.');
  // Drops the fraction but keeps the last character: "2026-12-13 01:00:00.123Z" has '.' at 19 and
  // size 24, so 4 characters go, leaving "2026-12-13 01:00:00Z".
  if (fraction != std::string::npos) text.erase(fraction, text.size() - fraction - 1);
  return text;
}

// The field's text with a blank between date and time read as the "T" it stands for.
std::optional<std::int64_t> ParseTypedTime(std::string_view typed) {
  std::string text(typed);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Index 10 is the gap after a ten-character date, so "2026-12-13 01:00:00Z" becomes
  // "2026-12-13T01:00:00Z"; a blank anywhere else stays.
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  return ParseUtcTime(text);
}

}  // namespace

std::string PassNamesText(const std::vector<std::string>& names) {
  std::string joined;
  // An empty name reads as "unknown", and every name after the first is preceded by ", ".
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + (name.empty() ? "unknown" : name);
  return joined;
}

PassRow PassRowOf(const Pass& pass) {
  PassRow row;
  if (pass.Timed()) {
    row.start = TableTime(pass.start_ms);
    row.end = TableTime(pass.end_ms);
    // Rounds half up: 90499 ms gives 90 s, 90500 ms gives 91 s.
    row.duration_s = static_cast<long>((pass.DurationMs() + 500) / 1000);
  }
  row.frames = pass.frames;
  row.records = pass.records;
  row.stations = PassNamesText(pass.stations);
  row.sources = PassNamesText(pass.sources);
  // Only the capture's file name is shown, not its directory.
  if (!pass.Timed()) row.sources += " (" + std::filesystem::path(pass.capture_name).filename().string() + ")";
  return row;
}

std::optional<TimeRange> TimeRangeOf(std::string_view from, std::string_view to, std::string& problem) {
  const std::optional<std::int64_t> from_ms = ParseTypedTime(from);
  const std::optional<std::int64_t> to_ms = ParseTypedTime(to);
  if (!from_ms || !to_ms) {
    // When both fields fail, only the from field's text is named.
    problem = std::string(!from_ms ? from : to) + " is no UTC time such as 2026-12-13 01:00:00Z";
    return std::nullopt;
  }
  // Equal from and to times pass, giving a range of one instant.
  if (*to_ms < *from_ms) {
    problem = "the range ends before it starts";
    return std::nullopt;
  }
  return TimeRange{*from_ms, *to_ms};
}

ArchiveError ReadChoice(Archive& archive, const ArchiveChoice& choice, RecordStore& store) {
  switch (choice.kind) {
    case ArchiveChoice::Kind::kWholeMission:
      return archive.ReadAll(store);
    case ArchiveChoice::Kind::kPasses:
      return archive.ReadPasses(choice.passes, store);
    case ArchiveChoice::Kind::kRange:
      return archive.ReadRange(choice.range.from_ms, choice.range.to_ms, store);
  }
  return {};
}

std::string ChoiceText(const ArchiveChoice& choice) {
  switch (choice.kind) {
    case ArchiveChoice::Kind::kWholeMission:
      return "the whole mission";
    case ArchiveChoice::Kind::kPasses:
      // "1 pass", "3 passes".
      return std::to_string(choice.passes.size()) + (choice.passes.size() == 1 ? " pass" : " passes");
    case ArchiveChoice::Kind::kRange:
      return TableTime(choice.range.from_ms) + " to " + TableTime(choice.range.to_ms);
  }
  return {};
}

}  // namespace zk5
