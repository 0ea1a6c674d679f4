#pragma once

// What the window's Archive menu loads from the archive, and the pass list
// as its table shows it: the passes chosen, a time range typed by the user,
// or the whole mission, each read as one batch.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/archive.h"

namespace zk5 {

// "DK0XY, unknown": the names in order, an unknown station (or source) as
// "unknown".
std::string PassNamesText(const std::vector<std::string>& names);

// One pass as a line of the pass table: texts for its columns, numbers for
// those sorted by value.
struct PassRow {
  std::string start;  // "2026-12-13 01:00:00Z"; empty for a pass without times
  std::string end;
  std::optional<long> duration_s;  // rounded to the second; none for a pass without times
  long frames = 0;
  long records = 0;
  std::string stations;
  std::string sources;  // with the capture's file name for a pass without times
};

PassRow PassRowOf(const Pass& pass);

// From and to, both included.
struct TimeRange {
  std::int64_t from_ms = 0;
  std::int64_t to_ms = 0;
};

// The range of two UTC times as the user types them ("2026-12-13 01:00:00Z",
// "2026-12-13T01:00:00Z", with or without milliseconds); nullopt with
// `problem` set when one is no such time or the range ends before it starts.
std::optional<TimeRange> TimeRangeOf(std::string_view from, std::string_view to, std::string& problem);

// What to read: every frame, the chosen passes, or those of a time range.
struct ArchiveChoice {
  enum class Kind { kWholeMission, kPasses, kRange };

  static ArchiveChoice WholeMission() { return {}; }
  static ArchiveChoice Passes(std::vector<Pass> passes) {
    ArchiveChoice choice;
    choice.kind = Kind::kPasses;
    choice.passes = std::move(passes);
    return choice;
  }
  static ArchiveChoice Range(TimeRange range) {
    ArchiveChoice choice;
    choice.kind = Kind::kRange;
    choice.range = range;
    return choice;
  }

  Kind kind = Kind::kWholeMission;
  std::vector<Pass> passes;
  TimeRange range;
};

// Decodes the choice into the store, as one batch.
ArchiveError ReadChoice(Archive& archive, const ArchiveChoice& choice, RecordStore& store);

// "3 passes", "the whole mission", "2026-12-13 01:00:00Z to 2026-12-13
// 02:00:00Z": what the status line names after the archive's path.
std::string ChoiceText(const ArchiveChoice& choice);

}  // namespace zk5
