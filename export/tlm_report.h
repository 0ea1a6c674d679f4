#pragma once

// The TLM report: the record the value panel shows, as a fixed-width text of
// 40 lines ended by CR LF. A banner, a rule of 54 "=", an empty line, then one
// line per pair of channels (0 and 1, 2 and 3, ... 72 and 73):
//
//   name (32) value (10) unit (10) " |  " name (32) value (10) unit (8)
//
// Each text is padded with blanks to its width; a longer text is printed whole
// and pushes the rest of its line to the right.

#include <array>
#include <span>
#include <string>

#include "core/channel_table.h"
#include "core/telemetry_record.h"
#include "export/export_path.h"
#include "export/export_status.h"

namespace zk5 {

// What one channel row of the value panel shows.
struct PanelRow {
  std::string name;
  std::string value;
  std::string unit;
};

using PanelRows = std::span<const PanelRow, kChannelCount>;

inline constexpr std::string_view kReportBanner = "Zabrel-K5 Telemetry Decoder   Zabrel-K5 ground software team";

// The text followed by blanks up to `width` characters (UTF-8 code points);
// a text that long or longer is returned as it is.
std::string PadRight(std::string_view text, int width);

// The rows the value panel shows for a record: the channel table's names and
// units, and each value as the panel formats it.
std::array<PanelRow, kChannelCount> PanelRowsOf(const TelemetryRecord& record, std::string_view decimal_separator);

std::string TlmReportText(PanelRows rows);

// Writes the report beside the capture read last (<name>.tlm, or
// <name>_report.tlm where that is a file of the batch) and tells what
// happened, as ExportCsvTable does.
ExportOutcome ExportTlmReport(const ExportSource& source, PanelRows rows);

}  // namespace zk5
