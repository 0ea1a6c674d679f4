#pragma once

#include <QString>
#include <optional>

#include "app/command_line.h"
#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/derived_channels.h"
#include "export/json_lines.h"

namespace zk5 {

// What the files of --limits and --derived give a run: read before anything
// is decoded, their malformed lines named on standard error and left out.
struct AnalysisFiles {
  std::optional<LimitsTable> limits;
  std::optional<DerivedChannels> derived;
  // The solar-cell figures and the derived channels of --derived: what
  // --limits lines may name beyond the channel table.
  AnalysisChannels beyond_table;

  const LimitsTable* Limits() const { return limits ? &*limits : nullptr; }
  // What the JSON lines hold besides the records, as the options ask.
  JsonAdditions JsonAdditionsFor(const Options& options);
};

// Reads the files the options name into `files`; the usage error of a file
// that cannot be read, or nullopt.
std::optional<QString> ReadAnalysisFiles(const Options& options, AnalysisFiles& files);

}  // namespace zk5
