/*
 * Turns each record's alarm changes into semicolon-separated log lines, and writes a whole store's
 * log to an output file in pieces.
 */
#include "export/alarm_log.h"

#include "export/limits_beyond_table.h"
#include "export/number_format.h"

namespace zk5 {

void ChannelAlarmLog::AppendChanges(int number, const TelemetryRecord& record, std::string& out) {
  const std::vector<double> more_values =
      beyond_table_ != nullptr ? LimitedValuesBeyondTable(limits_, *beyond_table_, record) : std::vector<double>();
  for (const AlarmChange& change : alarms_.Observe(record, more_values)) {
    out += std::to_string(number);
    out += ';';
    // An unknown time leaves the field empty, giving two semicolons in a row.
    if (record.HasReceptionTime()) out += FormatUtcTime(record.received_ms);
    out += ';';
    AppendChannelName(change.channel, beyond_table_, out);
    out += ';';
    out += LevelName(change.from);
    out += ';';
    out += LevelName(change.to);
    out += ';';
    // Changes for channels beyond the table carry indices from kChannelCount on, so index
    // kChannelCount + 2 reads more_values[2].
    const double value = change.channel < kChannelCount
                             ? record.values[static_cast<std::size_t>(change.channel)]
                             : more_values[static_cast<std::size_t>(change.channel - kChannelCount)];
    out += FormatFixed2(value, decimal_separator_);
    out += "\r\n";
  }
}

void WriteAlarmLog(const LimitsTable& limits, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output, AnalysisChannels* beyond_table) {
  constexpr std::size_t kFlushSize = 1 << 16;
  ChannelAlarmLog log(limits, std::string(decimal_separator), beyond_table);
  std::string lines(kAlarmLogHeader);
  for (int r = 1; r <= store.RecordCount(); ++r) {
    log.AppendChanges(r, store.RecordAt(r), lines);
    // Flushing at 64 KiB bounds the buffer; the last write takes the rest, or only the header for
    // an empty store.
    if (lines.size() >= kFlushSize) {
      output.Write(lines);
      lines.clear();
    }
  }
  output.Write(lines);
}

}  // namespace zk5
