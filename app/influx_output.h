#pragma once

// The InfluxDB lines zabrel-decode is asked for (export/influx_posting.h,
// export/live_influx.h), tagged with the station of conf.ini.

#include <optional>
#include <string>

#include "app/command_line.h"
#include "core/record_store.h"
#include "export/influx_lines.h"
#include "export/influx_posting.h"
#include "export/live_influx.h"

namespace zk5 {

// The tags of this run's lines: `source` as given, the station as conf.ini
// beside the program names it (STATION), if it does.
InfluxTags InfluxTagsOf(const std::string& source);

// Where the options send the lines.
InfluxOutputs InfluxOutputsOf(const Options& options);

// Why the live lines cannot be written (STATION cannot tag them, their file
// cannot be opened), as a message; nullopt when they can.
std::optional<std::string> LiveInfluxProblem(const LiveInflux& influx);

// The lines of every record with a time, to `options.influx_path` and to the
// server of `options.influx_url`, where the options ask for them
// (WriteInfluxLines); false, after saying so, when an output could not be
// written, a line was refused, or STATION cannot tag the lines.
bool WriteInfluxOutputs(const Options& options, const RecordStore& store, const InfluxTags& tags);

}  // namespace zk5
