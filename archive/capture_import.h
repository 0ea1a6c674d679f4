#pragma once

// A capture file of any kind added to the archive, as the command and the
// window add the files they are given.

#include <string>
#include <vector>

#include "archive/archive.h"
#include "input/telemetry_session.h"

namespace zk5 {

// The frames of a KISS or hex-text capture are `station`'s; those of a
// SatNOGS export have none.
ArchiveError AddCapture(Archive& archive, CaptureKind kind, const std::string& path, const std::string& station,
                        ImportCounts& counts);

// What adding a load's files to the archive came to.
struct CapturesAdded {
  ImportCounts counts;
  std::string problem;  // why files could not be added, for a status line; empty when all were
};

// Adds the files of the runs to the archive in `archive_path` (made when
// missing), one transaction each, waiting up to `lock_wait_ms` for another
// program's write to end. A file that cannot be opened is left out without
// a word (the load has said so), and so is what is no regular file: a pipe
// gave its bytes to the load.
CapturesAdded AddCapturesToArchive(const std::string& archive_path, const std::string& station,
                                   const std::vector<CaptureRun>& runs, int lock_wait_ms);

}  // namespace zk5
