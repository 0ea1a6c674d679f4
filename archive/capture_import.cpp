/*
 * Sends a capture to the archive's importer for its kind, and adds every file of a load's runs to
 * one archive opened once for all of them. AddCapturesToArchive opens the archive, or makes it,
 * sets how long each write waits on a lock, then adds each regular file in a transaction of its
 * own and sums every file's counts. A failing file does not stop the loop; only the last failure's
 * text is kept as the problem.
 */
#include "archive/capture_import.h"

#include <filesystem>

namespace zk5 {

ArchiveError AddCapture(Archive& archive, CaptureKind kind, const std::string& path, const std::string& station,
                        ImportCounts& counts) {
  switch (kind) {
    case CaptureKind::kKiss:
      return archive.AddKissCapture(path, station, counts);
    case CaptureKind::kHexText:
      return archive.AddHexTextCapture(path, station, counts);
    case CaptureKind::kSatnogs:
      return archive.AddSatnogsExport(path, counts);
  }
  // A kind outside the three cases adds nothing and reports no error.
  return {};
}

namespace {

// A pipe or a device gives its bytes once, to the load: the archive would
// wait for more that never come.
bool IsRegularFile(const std::string& path) {
  // The error_code form answers false for a missing or unreadable path instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CapturesAdded AddCapturesToArchive(const std::string& archive_path, const std::string& station,
                                   const std::vector<CaptureRun>& runs, int lock_wait_ms) {
  CapturesAdded added;
  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(archive_path, error);
  if (!archive) {
    added.problem = "the archive " + archive_path + " " + ArchiveErrorText(error) + ": nothing of the load added";
    return added;
  }
  archive->WaitWhenLocked(lock_wait_ms);
  for (const CaptureRun& run : runs) {
    for (const std::string& path : run.paths) {
      // A file skipped here adds nothing to the counts and sets no problem.
      if (!IsRegularFile(path)) continue;
      error = AddCapture(*archive, run.kind, path, station, added.counts);
      // kUnopened is passed over because the load has already reported that file; any other error
      // replaces an earlier problem's text.
      if (error && error.problem != ArchiveProblem::kUnopened)
        added.problem =
            "the archive " + archive_path + " " + ArchiveErrorText(error) + ": nothing of " + path + " added";
    }
  }
  return added;
}

}  // namespace zk5
