#include "export/json_lines.h"

#include <charconv>

namespace zk5 {
namespace {

void AppendNumber(double value, std::string& out) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendTime(const TelemetryRecord& record, std::string& out) {
  if (!record.HasReceptionTime()) {
    out += "null";
    return;
  }
  out += '"';
  out += FormatUtcTime(record.received_ms);
  out += '"';
}

// Channel names hold letters, digits, blanks and "_/+-": nothing to escape.
void AppendLimits(const LimitsTable& limits, const TelemetryRecord& record, std::string& out) {
  out += ",\"limits\":[";
  bool first = true;
  for (const ChannelLevel& out_of_limits : OutOfLimits(limits, record)) {
    out += first ? "{\"channel\":" : ",{\"channel\":";
    first = false;
    out += std::to_string(out_of_limits.channel);
    out += ",\"name\":\"";
    out += ChannelTable[static_cast<std::size_t>(out_of_limits.channel)].name;
    out += "\",\"level\":\"";
    out += LevelName(out_of_limits.level);
    out += "\"}";
  }
  out += ']';
}

}  // namespace

void AppendJsonRecord(int record_number, const TelemetryRecord& record, std::string& out, const LimitsTable* limits) {
  out += "{\"record\":";
  out += std::to_string(record_number);
  out += ",\"time\":";
  AppendTime(record, out);
  out += ",\"values\":[";
  for (std::size_t c = 0; c < record.values.size(); ++c) {
    if (c > 0) out += ',';
    AppendNumber(record.values[c], out);
  }
  out += "],\"iv\":[";
  for (std::size_t k = 0; k < record.curves.size(); ++k) {
    out += k > 0 ? ",[" : "[";
    for (std::size_t p = 0; p < record.curves[k].points.size(); ++p) {
      out += p > 0 ? ",[" : "[";
      AppendNumber(record.curves[k].points[p].current, out);
      out += ',';
      AppendNumber(record.curves[k].points[p].voltage, out);
      out += ']';
    }
    out += ']';
  }
  out += ']';
  if (limits != nullptr) AppendLimits(*limits, record, out);
  out += "}\n";
}

void WriteJsonLines(const RecordStore& store, OutputFile& output, const LimitsTable* limits) {
  constexpr std::size_t kFlushSize = 1 << 16;
  std::string chunk;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    AppendJsonRecord(r, store.RecordAt(r), chunk, limits);
    if (chunk.size() >= kFlushSize) {
      output.Write(chunk);
      chunk.clear();
    }
  }
  output.Write(chunk);
}

}  // namespace zk5
