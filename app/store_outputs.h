#pragma once

#include <string>

#include "app/command_line.h"
#include "core/channel_limits.h"
#include "core/record_store.h"

namespace zk5 {

// The outputs written from a whole store once decoding is over. Each returns
// false, after saying so, when its output could not be written.
// With limits, each JSON line names the record's channels out of limits.
bool WriteJsonOutput(const std::string& path, const RecordStore& store, const LimitsTable* limits = nullptr);
// The CSV tables (with and without times) and the TLM report, where the
// options ask for them. The
// report's record must be in the store.
bool WriteTableAndReport(const Options& options, const RecordStore& store);

// One line on standard error per record with channels out of limits:
// "record 12 out of limits: bus sys voltage red, OBC temp yellow".
void ReportOutOfLimits(const LimitsTable& limits, const RecordStore& store);

}  // namespace zk5
