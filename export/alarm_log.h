#pragma once

// The alarm log: one CSV line per change of a channel's alarm
// (core/alarm_tracker.h), in record order, after a header line; fields
// separated by ";", lines ended by CR LF as in the CSV table:
//
//   record;time;channel;from;to;value
//   12;2026-12-13T01:02:03.456Z;OBC temp;within;yellow;46.51
//   15;;OBC temp;yellow;red;61.21
//
// `record` is the record's number (1 first), `time` its reception time as
// the CSV table with times writes it (empty where unknown), `from` and `to`
// the levels ("within", "yellow", "red"), `value` the channel's value in the
// record that made the change, as the CSV table writes values.
//
// Given the figures and derived channels limits.ini may name
// (core/analysis_channels.h), their alarms are logged too, under their names.

#include <string>
#include <string_view>

#include "core/alarm_tracker.h"
#include "core/analysis_channels.h"
#include "core/record_store.h"
#include "export/output_file.h"

namespace zk5 {

inline constexpr std::string_view kAlarmLogHeader = "record;time;channel;from;to;value\r\n";

// The alarms of a run, record by record, as log lines: the channel table's,
// and those of `beyond_table`'s channels unless it is nullptr.
class ChannelAlarmLog {
 public:
  ChannelAlarmLog(const LimitsTable& limits, std::string decimal_separator, AnalysisChannels* beyond_table = nullptr)
      : limits_(limits),
        beyond_table_(beyond_table),
        alarms_(limits),
        decimal_separator_(std::move(decimal_separator)) {}

  // Appends the lines of the changes record `number` makes; the records must
  // come in order, each once.
  void AppendChanges(int number, const TelemetryRecord& record, std::string& out);

 private:
  const LimitsTable& limits_;
  AnalysisChannels* beyond_table_;
  ChannelAlarms alarms_;
  std::string decimal_separator_;
};

// The header and the changes of every record of the store.
void WriteAlarmLog(const LimitsTable& limits, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output, AnalysisChannels* beyond_table = nullptr);

}  // namespace zk5
