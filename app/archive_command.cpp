#include "app/archive_command.h"

#include <cstdio>

#include "input/configuration_file.h"
#include "input/satnogs_db_fetch.h"
#include "settings/archive_station_setting.h"
#include "settings/conf_ini_path.h"
#include "settings/satnogs_db_settings.h"

namespace zk5 {
namespace {

ArchiveError AddFile(Archive& archive, CaptureKind kind, const std::string& path, const std::string& station,
                     ImportCounts& counts) {
  switch (kind) {
    case CaptureKind::kKiss:
      return archive.AddKissCapture(path, station, counts);
    case CaptureKind::kHexText:
      return archive.AddHexTextCapture(path, station, counts);
    case CaptureKind::kSatnogs:
      return archive.AddSatnogsExport(path, counts);
  }
  return {};
}

// A field of the pass list, in double quotes when it holds the separator, a
// quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + (name.empty() ? "unknown" : name);
  return joined;
}

std::vector<SatnogsDbFrame> ArchiveFramesOf(const std::vector<FetchedFrame>& page) {
  std::vector<SatnogsDbFrame> frames;
  frames.reserve(page.size());
  for (const FetchedFrame& fetched : page)
    frames.push_back({fetched.frame, fetched.received_ms, fetched.observer, fetched.station_id});
  return frames;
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
  const std::string station = ArchiveStationFrom(ReadConfigurationFile(ConfIniBesideProgram()));
  ImportCounts counts;
  int status = kExitOk;
  for (const std::string& path : options.files) {
    const ArchiveError error = AddFile(*archive, options.kind, path, station, counts);
    if (error.problem == ArchiveProblem::kUnopened) {
      PrintMessage(path + " could not be opened");
    } else if (error) {
      PrintArchiveError(options.archive_path, error, path);
    }
    if (error) status = kExitFailure;
  }
  PrintMessage(ImportCountsText(counts));
  return status;
}

int FetchIntoArchive(const Options& options) {
  const SatnogsDbAccess access =
      SatnogsDbAccessFrom(ReadConfigurationFile(ConfIniBesideProgram()), SatnogsDbTokenFromEnvironment());
  if (const std::optional<std::string> problem = SatnogsDbAccessProblem(access)) {
    PrintMessage("nothing fetched from the SatNOGS DB: " + *problem);
    return kExitFailure;
  }
  std::unique_ptr<Archive> archive = OpenArchive(options.archive_path);
  if (!archive) return kExitFailure;
  ImportCounts counts;
  ArchiveError add_error;
  const auto add_page = [&](const std::vector<FetchedFrame>& page) {
    add_error = archive->AddSatnogsDbPage(ArchiveFramesOf(page), counts);
    return !add_error;
  };
  const auto say_waits = [](const FetchProgress& progress) {
    if (!progress.waiting.empty()) PrintMessage(progress.waiting);
  };
  const FetchSpan span{archive->NewestSatnogsDbTime(), options.from_ms, options.to_ms};
  const FetchOutcome outcome = SatnogsDbFetch(access, span, add_page, say_waits).Run();
  if (add_error) PrintArchiveError(options.archive_path, add_error, "the last page fetched");
  if (!outcome.error.empty()) PrintMessage(outcome.error);
  PrintMessage(FetchCountsText(outcome.counts) + ": " + ImportCountsText(counts));
  return add_error || !outcome.error.empty() ? kExitFailure : kExitOk;
}

std::string PassListCsv(const std::vector<Pass>& passes) {
  std::string csv = "start (UTC);end (UTC);duration (s);frames;records;stations;sources;capture;\r\n";
  for (const Pass& pass : passes) {
    if (pass.Timed()) {
      csv += FormatUtcTime(pass.start_ms) + ";" + FormatUtcTime(pass.end_ms) + ";" +
             std::to_string((pass.DurationMs() + 500) / 1000) + ";";
    } else {
      csv += ";;;";
    }
    csv += std::to_string(pass.frames) + ";" + std::to_string(pass.records) + ";" + CsvField(Joined(pass.stations)) +
           ";" + CsvField(Joined(pass.sources)) + ";" + CsvField(pass.capture_name) + ";\r\n";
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
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) {
    PrintMessage("the pass list could not be written to standard output");
    return kExitFailure;
  }
  PrintMessage(std::to_string(passes.size()) + (passes.size() == 1 ? " pass in " : " passes in ") + path);
  return kExitOk;
}

}  // namespace zk5
