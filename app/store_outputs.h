#pragma once

#include <string>

#include "app/command_line.h"
#include "core/record_store.h"

namespace zk5 {

// The outputs written from a whole store once decoding is over. Each returns
// false, after saying so, when its output could not be written.
bool WriteJsonOutput(const std::string& path, const RecordStore& store);
// The CSV tables (with and without times) and the TLM report, where the
// options ask for them. The
// report's record must be in the store.
bool WriteTableAndReport(const Options& options, const RecordStore& store);

}  // namespace zk5
