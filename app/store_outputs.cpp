/*
 * Writes the outputs made from a whole store once decoding ends, and reports the records with
 * channels out of limits on standard error. Each output goes through an OutputFile whose content
 * is written first and then committed.
 */
#include "app/store_outputs.h"

#include "export/alarm_log.h"
#include "export/csv_table.h"
#include "export/limits_beyond_table.h"
#include "export/number_format.h"
#include "export/output_file.h"
#include "export/tlm_report.h"

namespace zk5 {
namespace {

template <class Write>
bool WriteOutput(const std::string& path, Write&& write) {
  OutputFile output(path);
  write(output);
  // A failed commit is said with the file's own error text, and the caller only sees false.
  if (output.Commit()) return true;
  PrintMessage(path + " could not be written: " + output.Error());
  return false;
}

}  // namespace

bool WriteJsonOutput(const std::string& path, const RecordStore& store, const JsonAdditions& additions) {
  return WriteOutput(path, [&](OutputFile& out) { WriteJsonLines(store, out, additions); });
}

bool WriteAlarmOutput(const std::string& path, const LimitsTable& limits, AnalysisChannels& beyond_table,
                      const RecordStore& store) {
  return WriteOutput(
      path, [&](OutputFile& out) { WriteAlarmLog(limits, store, LocaleDecimalSeparator(), out, &beyond_table); });
}

void ReportOutOfLimits(const LimitsTable& limits, AnalysisChannels& beyond_table, const RecordStore& store) {
  // Records are numbered from 1 to RecordCount, so an empty store prints nothing.
  for (int r = 1; r <= store.RecordCount(); ++r) {
    const TelemetryRecord record = store.RecordAt(r);
    const std::vector<ChannelLevel> out_of_limits =
        OutOfLimits(limits, record, LimitedValuesBeyondTable(limits, beyond_table, record));
    if (out_of_limits.empty()) continue;
    std::string line = "record " + std::to_string(r) + " out of limits: ";
    for (std::size_t i = 0; i < out_of_limits.size(); ++i) {
      if (i > 0) line += ", ";
      // Passing beyond_table lets channels outside the channel table be named too.
      AppendChannelName(out_of_limits[i].channel, &beyond_table, line);
      line += ' ';
      line += LevelName(out_of_limits[i].level);
    }
    PrintMessage(line);
  }
}

bool WriteTableAndReport(const Options& options, const RecordStore& store) {
  const std::string separator = LocaleDecimalSeparator();
  // The results are combined with &=, so each output that is asked for is still tried after an
  // earlier one fails.
  bool written = true;
  if (!options.csv_path.empty()) {
    written &= WriteOutput(options.csv_path,
                           [&](OutputFile& out) { WriteCsvTable(ChannelTableNames(), store, separator, out); });
  }
  if (!options.csv_times_path.empty()) {
    written &= WriteOutput(options.csv_times_path, [&](OutputFile& out) {
      WriteCsvTable(ChannelTableNames(), store, separator, out, TimeColumn::kWith);
    });
  }
  if (!options.tlm_path.empty()) {
    written &= WriteOutput(options.tlm_path, [&](OutputFile& out) {
      // tlm_record is not checked here: the callers check store.HasRecord first, or clear tlm_path
      // before calling.
      out.Write(TlmReportText(PanelRowsOf(store.RecordAt(options.tlm_record), separator)));
    });
  }
  return written;
}

}  // namespace zk5
