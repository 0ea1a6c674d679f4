#pragma once

#include "app/analysis_files.h"
#include "app/command_line.h"

namespace zk5 {

// Decodes what the TNC of `options.tnc` receives until SIGINT or SIGTERM, or
// for the run's duration, reconnecting whenever the link is lost, and says
// every change of the link on standard error. The live recording and the
// JSON Lines and the alarm log are written while the run goes, the CSV table
// and the TLM report at its end. Returns the exit code: 0 after a clean stop,
// 1 when an output could not be written.
int RunLive(const Options& options, AnalysisFiles& files);

}  // namespace zk5
