/*
 * Writes records as JSON, one object a line. AppendJsonRecord writes the record number, the time,
 * every channel value and every IV point, then the parts JsonAdditions asks for: channels out of
 * limits, solar-cell figures and derived channels, always in that order. WriteJsonLines collects
 * lines in a chunk and hands the chunk to the OutputFile each time it reaches 64 KiB, then hands
 * over the remainder at the end. Numbers go through to_chars in their shortest round-trip form.
 */
#include "export/json_lines.h"

#include <charconv>

#include "core/iv_figures.h"
#include "export/limits_beyond_table.h"

namespace zk5 {
namespace {

void AppendNumber(double value, std::string& out) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// A known time is a quoted UTC string from FormatUtcTime; an unknown one is the bare literal null.
void AppendTime(const TelemetryRecord& record, std::string& out) {
  if (!record.HasReceptionTime()) {
    out += "null";
    return;
  }
  out += '"';
  out += FormatUtcTime(record.received_ms);
  out += '"';
}

// Channel names hold letters, digits, blanks and "_/+-", and those of
// figures and derived channels nothing to escape either.
void AppendLimits(const LimitsTable& limits, AnalysisChannels* beyond_table, const TelemetryRecord& record,
                  std::string& out) {
  // Values beyond the channel table are computed only when beyond_table is given. Otherwise
  // OutOfLimits gets an empty vector of extra values.
  const std::vector<double> more_values =
      beyond_table != nullptr ? LimitedValuesBeyondTable(limits, *beyond_table, record) : std::vector<double>();
  out += ",\"limits\":[";
  bool first = true;
  // Every entry but the first is preceded by a comma. When no channel is out of limits, the result
  // is "limits":[].
  for (const ChannelLevel& out_of_limits : OutOfLimits(limits, record, more_values)) {
    out += first ? "{\"channel\":" : ",{\"channel\":";
    first = false;
    out += std::to_string(out_of_limits.channel);
    out += ",\"name\":\"";
    AppendChannelName(out_of_limits.channel, beyond_table, out);
    out += "\",\"level\":\"";
    out += LevelName(out_of_limits.level);
    out += "\"}";
  }
  out += ']';
}

void AppendOptionalNumber(const std::optional<double>& value, std::string& out) {
  if (value) {
    AppendNumber(*value, out);
  } else {
    out += "null";
  }
}

// Panel names and figure keys need no escaping.
void AppendIvFigures(const TelemetryRecord& record, std::string& out) {
  // One object per panel, keyed by kIvPanelNames in curve order. Each object holds every figure
  // kind in kIvFigureKinds order, and a figure that does not exist is null.
  const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(record);
  out += ",\"iv_figures\":{";
  for (std::size_t k = 0; k < figures.size(); ++k) {
    out += k > 0 ? ",\"" : "\"";
    out += kIvPanelNames[k];
    out += "\":{";
    for (std::size_t f = 0; f < kIvFigureKinds.size(); ++f) {
      out += f > 0 ? ",\"" : "\"";
      out += kIvFigureKinds[f].json_key;
      out += "\":";
      AppendOptionalNumber(figures[k].Of(kIvFigureKinds[f].figure), out);
    }
    out += '}';
  }
  out += '}';
}

// Derived channels' names hold nothing to escape (core/derived_channels.h).
void AppendDerived(DerivedChannels& derived, const TelemetryRecord& record, std::string& out) {
  // ValuesOf needs derived as non-const. Its values line up by index with Channels(), so d names
  // the value at the same index.
  const std::vector<std::optional<double>> values = derived.ValuesOf(record);
  out += ",\"derived\":{";
  for (std::size_t d = 0; d < values.size(); ++d) {
    out += d > 0 ? ",\"" : "\"";
    out += derived.Channels()[d].name;
    out += "\":";
    AppendOptionalNumber(values[d], out);
  }
  out += '}';
}

}  // namespace

void AppendJsonRecord(int record_number, const TelemetryRecord& record, std::string& out,
                      const JsonAdditions& additions) {
  out += "{\"record\":";
  out += std::to_string(record_number);
  out += ",\"time\":";
  AppendTime(record, out);
  out += ",\"values\":[";
  // The values carry no names: array position c is channel index c, and every value is written.
  for (std::size_t c = 0; c < record.values.size(); ++c) {
    if (c > 0) out += ',';
    AppendNumber(record.values[c], out);
  }
  out += "],\"iv\":[";
  // The nesting is curves, then points, then a [current, voltage] pair. A curve with no points is
  // written as [].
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
  // The optional keys come after "iv" and before the closing brace, in a fixed order.
  if (additions.limits != nullptr) AppendLimits(*additions.limits, additions.beyond_table, record, out);
  if (additions.iv_figures) AppendIvFigures(record, out);
  if (additions.derived != nullptr) AppendDerived(*additions.derived, record, out);
  out += "}\n";
}

void WriteJsonLines(const RecordStore& store, OutputFile& output, const JsonAdditions& additions) {
  // 1 << 16 is 65536 bytes. A chunk can pass that by up to one record, since the check runs only
  // after each whole line is appended.
  constexpr std::size_t kFlushSize = 1 << 16;
  std::string chunk;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    AppendJsonRecord(r, store.RecordAt(r), chunk, additions);
    if (chunk.size() >= kFlushSize) {
      output.Write(chunk);
      chunk.clear();
    }
  }
  // The remainder is written even when it is empty, for example for a store with no records.
  output.Write(chunk);
}

}  // namespace zk5
