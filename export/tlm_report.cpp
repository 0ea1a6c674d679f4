/*
 * Lays out the value panel's rows as the fixed-width TLM report and writes it beside the input
 * capture. PanelRowsOf fills one row per channel from the channel table, and TlmReportText prints
 * a banner, a rule, an empty line and then the rows two to a line. ExportTlmReport names the
 * output, writes the text, commits it and returns the path, success and any error.
 */
#include "export/tlm_report.h"

#include "export/export_path.h"
#include "export/export_status.h"
#include "export/number_format.h"
#include "export/output_file.h"

namespace zk5 {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kColumnSeparator = " |  ";
constexpr int kNameWidth = 32;
constexpr int kValueWidth = 10;
constexpr int kLeftUnitWidth = 10;
constexpr int kRightUnitWidth = 8;

int CodePoints(std::string_view text) {
  int count = 0;
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "µA", three bytes,
  // counts 2.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string PairLine(const PanelRow& left, const PanelRow& right) {
  return PadRight(left.name, kNameWidth) + PadRight(left.value, kValueWidth) + PadRight(left.unit, kLeftUnitWidth) +
         std::string(kColumnSeparator) + PadRight(right.name, kNameWidth) + PadRight(right.value, kValueWidth) +
         PadRight(right.unit, kRightUnitWidth);
}

}  // namespace

std::string PadRight(std::string_view text, int width) {
  std::string padded(text);
  const int missing = width - CodePoints(text);
  if (missing > 0) padded.append(static_cast<std::size_t>(missing), ' ');
  return padded;
}

std::array<PanelRow, kChannelCount> PanelRowsOf(const TelemetryRecord& record, std::string_view decimal_separator) {
  std::array<PanelRow, kChannelCount> rows;
  for (const Channel& channel : ChannelTable) {
    // Rows are placed by channel.index, so the table's order does not matter.
    rows[channel.index] = {std::string(channel.name),
                           FormatPanelValue(channel.index, record.values[channel.index], decimal_separator),
                           std::string(channel.unit)};
  }
  return rows;
}

std::string TlmReportText(PanelRows rows) {
  std::string text;
  text.append(kReportBanner).append(kLineEnd);
  text.append(54, '=').append(kLineEnd);
  text.append(kLineEnd);
  // Reads rows[i + 1], so the row count must be even; 74 rows give 37 lines.
  for (std::size_t i = 0; i < rows.size(); i += 2) text.append(PairLine(rows[i], rows[i + 1])).append(kLineEnd);
  return text;
}

ExportOutcome ExportTlmReport(const ExportSource& source, PanelRows rows) {
  // Without an input path there is nothing to name the report after, and nothing is written.
  if (source.input_path.empty()) return ExportOutcome::NoInputFile();
  const std::string path = ExportPathOutsideBatch(source, ".tlm", "report");
  OutputFile output(path);
  output.Write(TlmReportText(rows));
  const bool written = output.Commit();
  return ExportOutcome{path, written, output.Error()};
}

}  // namespace zk5
