#include "export/alarm_log.h"

#include "export/number_format.h"

namespace zk5 {

void ChannelAlarmLog::AppendChanges(int number, const TelemetryRecord& record, std::string& out) {
  for (const AlarmChange& change : alarms_.Observe(record)) {
    out += std::to_string(number);
    out += ';';
    if (record.HasReceptionTime()) out += FormatUtcTime(record.received_ms);
    out += ';';
    out += ChannelTable[static_cast<std::size_t>(change.channel)].name;
    out += ';';
    out += LevelName(change.from);
    out += ';';
    out += LevelName(change.to);
    out += ';';
    out += FormatFixed2(record.values[static_cast<std::size_t>(change.channel)], decimal_separator_);
    out += "\r\n";
  }
}

void WriteAlarmLog(const LimitsTable& limits, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output) {
  constexpr std::size_t kFlushSize = 1 << 16;
  ChannelAlarmLog log(limits, std::string(decimal_separator));
  std::string lines(kAlarmLogHeader);
  for (int r = 1; r <= store.RecordCount(); ++r) {
    log.AppendChanges(r, store.RecordAt(r), lines);
    if (lines.size() >= kFlushSize) {
      output.Write(lines);
      lines.clear();
    }
  }
  output.Write(lines);
}

}  // namespace zk5
