#pragma once

// Records as InfluxDB line protocol, for Grafana dashboards fed from InfluxDB:
//
//   zabrelk5,source=kiss,station=DK0XY bootcounter\ attempt=12,...=4.5 1797000000123000000
//
// One line per record with a reception time: measurement "zabrelk5", the tag
// "source" (the kind of capture, or "live") and, when one is given, the tag
// "station"; one float field per channel, keyed by the channel table's name;
// the time in nanoseconds since 1970 UTC. A record without a time has no
// place on a time axis and gets no line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/record_store.h"

namespace zk5 {

inline constexpr std::string_view kInfluxMeasurement = "zabrelk5";

struct InfluxTags {
  std::string source;   // kiss, text, satnogs or live
  std::string station;  // empty: no station tag
};

// The longest station name a line is tagged with, in bytes.
inline constexpr std::size_t kLongestStationName = 64;

// Why `station` cannot tag the lines: a control character (a line feed would
// end the line), a backslash at its end (it would escape the blank after
// the tags), or more than kLongestStationName bytes. nullopt when it can.
std::optional<std::string> StationProblem(std::string_view station);

// The text with the line protocol's backslash before every comma, blank and
// equals sign: how tag keys, tag values and field keys are written.
std::string EscapeInfluxKey(std::string_view text);

// The record's line, with its line feed, appended to `out`; false, with
// nothing appended, for a record without a reception time. Each value is
// written in its shortest form that reads back as the same double; a value
// that is not a finite number (the protocol has no way to write it) is left
// out.
bool AppendInfluxLine(const TelemetryRecord& record, const InfluxTags& tags, std::string& out);

// The lines of the store's records, and how many records had no time.
struct InfluxText {
  std::string lines;
  int line_count = 0;
  int untimed_records = 0;
};
InfluxText InfluxLinesOf(const RecordStore& store, const InfluxTags& tags);

}  // namespace zk5
