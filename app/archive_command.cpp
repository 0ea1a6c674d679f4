/*
 * Adds capture files or SatNOGS DB pages to an archive and writes the archive's pass list as CSV.
 * Every message goes to standard error through PrintMessage. OpenArchive is the shared opening
 * step: it reports its own failure, so callers only return kExitFailure. AddFilesToArchive keeps
 * going after a failed file and prints one ImportCounts total at the end. FetchIntoArchive checks
 * the SatNOGS DB settings before it opens the archive.
 */
#include "app/archive_command.h"

#include <cstdio>

#include "archive/capture_import.h"
#include "archive/pass_choice.h"
#include "archive/satnogs_db_archiving.h"
#include "input/configuration_file.h"
#include "input/satnogs_db_fetch.h"
#include "settings/archive_station_setting.h"
#include "settings/conf_ini_path.h"
#include "settings/satnogs_db_settings.h"

namespace zk5 {
namespace {

// A field of the pass list, in double quotes when it holds the separator, a
// quote or a line end.
std::string CsvField(const std::string& text) {
  // Only a field holding ";", a double quote, CR or LF is quoted; any other text passes unchanged.
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Each quote is doubled inside the quotes, so a;"b becomes "a;""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::unique_ptr<Archive> OpenArchive(const std::string& path, ArchiveOpening opening) {
  ArchiveError error;
  std::unique_ptr<Archive> archive = Archive::Open(path, error, opening);
  if (!archive) PrintMessage("the archive " + path + " " + ArchiveErrorText(error));
  return archive;
}

void PrintArchiveError(const std::string& path, const ArchiveError& error, const std::string& what) {
  PrintMessage("the archive " + path + " " + ArchiveErrorText(error) + ": nothing of " + what + " added");
}

int AddFilesToArchive(const Options& options) {
  std::unique_ptr<Archive> archive = OpenArchive(options.archive_path);
  if (!archive) return kExitFailure;
  // The station is read from conf.ini once and given to every file of the run.
  const std::string station = ArchiveStationFrom(ReadConfigurationFile(ConfIniBesideProgram()));
  ImportCounts counts;
  int status = kExitOk;
  for (const std::string& path : options.files) {
    const ArchiveError error = AddCapture(*archive, options.kind, path, station, counts);
    // A file that could not be opened is named by its own path, without the archive's error text.
    if (error.problem == ArchiveProblem::kUnopened) {
      PrintMessage(path + " could not be opened");
    } else if (error) {
      PrintArchiveError(options.archive_path, error, path);
    }
    // Once a file fails, the status stays failure, but later files are still added.
    if (error) status = kExitFailure;
  }
  PrintMessage(ImportCountsText(counts));
  return status;
}

int FetchIntoArchive(const Options& options) {
  const SatnogsDbAccess access =
      SatnogsDbAccessFrom(ReadConfigurationFile(ConfIniBesideProgram()), SatnogsDbTokenFromEnvironment());
  // This check comes before OpenArchive, which creates a missing archive by default, so unfit
  // settings leave no new archive behind.
  if (const std::optional<std::string> problem = SatnogsDbAccessProblem(access)) {
    PrintMessage("nothing fetched from the SatNOGS DB: " + *problem);
    return kExitFailure;
  }
  std::unique_ptr<Archive> archive = OpenArchive(options.archive_path);
  if (!archive) return kExitFailure;
  const auto say_waits = [](const FetchProgress& progress) {
    if (!progress.waiting.empty()) PrintMessage(progress.waiting);
  };
  SatnogsDbArchiving archiving(*archive, access, options.from_ms, options.to_ms, say_waits);
  const FetchOutcome outcome = archiving.Fetch().Run();
  // The add error and the fetch error are reported separately, so a run can print both.
  if (archiving.AddError()) PrintArchiveError(options.archive_path, archiving.AddError(), "the last page fetched");
  if (!outcome.error.empty()) PrintMessage(outcome.error);
  PrintMessage(archiving.CountsText(outcome));
  return archiving.AddError() || !outcome.error.empty() ? kExitFailure : kExitOk;
}

std::string PassListCsv(const std::vector<Pass>& passes) {
  std::string csv = "start (UTC);end (UTC);duration (s);frames;records;stations;sources;capture;\r\n";
  for (const Pass& pass : passes) {
    if (pass.Timed()) {
      // Adding 500 ms before the integer division rounds to the nearest second: 569,500 ms gives
      // 570 and 569,499 ms gives 569.
      csv += FormatUtcTime(pass.start_ms) + ";" + FormatUtcTime(pass.end_ms) + ";" +
             std::to_string((pass.DurationMs() + 500) / 1000) + ";";
    } else {
      // Three empty fields keep the columns of an untimed pass in line with the header.
      csv += ";;;";
    }
    csv += std::to_string(pass.frames) + ";" + std::to_string(pass.records) + ";" +
           CsvField(PassNamesText(pass.stations)) + ";" + CsvField(PassNamesText(pass.sources)) + ";" +
           CsvField(pass.capture_name) + ";\r\n";
  }
  return csv;
}

int WritePassList(Archive& archive, const std::string& path) {
  std::vector<Pass> passes;
  if (const ArchiveError error = archive.Passes(passes)) {
    PrintMessage("the archive " + path + " " + ArchiveErrorText(error));
    return kExitFailure;
  }
  const std::string csv = PassListCsv(passes);
  // A short write or a failing flush counts as failure, and then the pass count is not reported.
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
    PrintMessage("the pass list could not be written to standard output");
    return kExitFailure;
  }
  // Example: 1 gives "1 pass in", while 0 or 2 give "passes in".
  PrintMessage(std::to_string(passes.size()) + (passes.size() == 1 ? " pass in " : " passes in ") + path);
  return kExitOk;
}

}  // namespace zk5
