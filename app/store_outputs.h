#pragma once

#include <string>

#include "app/command_line.h"
#include "core/channel_limits.h"
#include "core/record_store.h"
#include "export/json_lines.h"

namespace zk5 {

// The outputs written from a whole store once decoding is over. Each returns
// false, after saying so, when its output could not be written.
// The JSON lines hold what `additions` asks for besides the records.
bool WriteJsonOutput(const std::string& path, const RecordStore& store, const JsonAdditions& additions = {});
// The alarm log of the limits over the store's records.
// The alarm log of the limits over the store's records, with the alarms of
// the figures and derived channels of `beyond_table` the limits name.
bool WriteAlarmOutput(const std::string& path, const LimitsTable& limits, AnalysisChannels& beyond_table,
                      const RecordStore& store);
// The CSV tables (with and without times) and the TLM report, where the
// options ask for them. The
// report's record must be in the store.
bool WriteTableAndReport(const Options& options, const RecordStore& store);

// One line on standard error per record with channels out of limits:
// "record 12 out of limits: bus sys voltage red, OBC temp yellow".
// The figures and derived channels of `beyond_table` the limits name are
// named after the channel table's.
void ReportOutOfLimits(const LimitsTable& limits, AnalysisChannels& beyond_table, const RecordStore& store);

}  // namespace zk5
