/*
 * Turns telemetry records into InfluxDB line protocol. AppendInfluxLine builds one line from the
 * series key (measurement and escaped tags), one field per finite channel value, and the time in
 * nanoseconds. InfluxLinesOf runs it over every record of a store and counts the lines written and
 * the records left out for want of a time. StationProblem is the check a station name passes
 * before it tags any line.
 */
#include "export/influx_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/quoted_text.h"

namespace zk5 {
namespace {

constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

// std::to_chars without a format writes the shortest text that reads back as the same double; 32
// bytes hold the longest such text.
void AppendNumber(double value, std::string& out) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// The measurement and its tags, which every line of a run shares.
std::string SeriesKey(const InfluxTags& tags) {
  std::string key(kInfluxMeasurement);
  key += ",source=" + EscapeInfluxKey(tags.source);
  if (!tags.station.empty()) key += ",station=" + EscapeInfluxKey(tags.station);
  return key;
}

void AppendFields(const TelemetryRecord& record, std::string& out) {
  bool first = true;
  // A value that is not finite gets no field. The first field written takes the blank that parts
  // fields from tags, and every later one a comma.
  for (const Channel& channel : ChannelTable) {
    const double value = record.values[channel.index];
    if (!std::isfinite(value)) continue;
    out += first ? ' ' : ',';
    first = false;
    out += EscapeInfluxKey(channel.name);
    out += '=';
    AppendNumber(value, out);
  }
}

}  // namespace

// The checks run in this order, so a name that is both too long and holds a control character is
// reported only for its length.
std::optional<std::string> StationProblem(std::string_view station) {
  if (station.size() > kLongestStationName)
    return "is longer than " + std::to_string(kLongestStationName) + " bytes: " + QuotedText(station);
  // The cast to unsigned char lets bytes above 0x7F (UTF-8) pass; only bytes below 0x20 and DEL
  // count.
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
  if (std::any_of(station.begin(), station.end(), is_control))
    return "holds a control character: " + QuotedText(station);
  if (!station.empty() && station.back() == '\\') return "ends in a backslash: " + QuotedText(station);
  return std::nullopt;
}

std::string EscapeInfluxKey(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == ',' || c == ' ' || c == '=') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool AppendInfluxLine(const TelemetryRecord& record, const InfluxTags& tags, std::string& out) {
  if (!record.HasReceptionTime()) return false;
  out += SeriesKey(tags);
  AppendFields(record, out);
  out += ' ';
  // 1797000000123 ms times 1,000,000 gives 1797000000123000000 ns. That fits in int64 only while
  // received_ms stays below about 9.2e12.
  out += std::to_string(record.received_ms * kNanosecondsPerMillisecond);
  out += '\n';
  return true;
}

InfluxText InfluxLinesOf(const RecordStore& store, const InfluxTags& tags) {
  InfluxText text;
  // Records are numbered from 1 through RecordCount.
  for (int r = 1; r <= store.RecordCount(); ++r) {
    if (AppendInfluxLine(store.RecordAt(r), tags, text.lines)) {
      ++text.line_count;
    } else {
      ++text.untimed_records;
    }
  }
  return text;
}

}  // namespace zk5
