#pragma once

// The SatNOGS DB's frames (input/satnogs_db_fetch.h) into the archive, each
// page one transaction, as zabrel-decode --fetch-satnogs-db and the window's
// Archive menu fetch them: from the given start, else from the newest frame
// an earlier fetch took. A page that cannot be added ends the fetch; the
// pages before it stay.

#include <optional>
#include <string>

#include "archive/archive.h"
#include "input/satnogs_db_fetch.h"

namespace zk5 {

class SatnogsDbArchiving {
 public:
  SatnogsDbArchiving(Archive& archive, const SatnogsDbAccess& access, std::optional<std::int64_t> from_ms,
                     std::optional<std::int64_t> to_ms, SatnogsDbFetch::ProgressCallback progress = {});

  SatnogsDbFetch& Fetch() { return fetch_; }
  const ImportCounts& Counts() const { return counts_; }
  // Why the last page fetched could not be added; none while every page was.
  const ArchiveError& AddError() const { return add_error_; }

  // "120 frames fetched in 2 pages: 118 frames added, 2 already there, 0
  // without a time".
  std::string CountsText(const FetchOutcome& outcome) const;

 private:
  bool AddPage(const std::vector<FetchedFrame>& page);

  Archive& archive_;
  ImportCounts counts_;
  ArchiveError add_error_;
  SatnogsDbFetch fetch_;
};

// How far a fetch has come, for a status line: "2 pages, 120 frames so far",
// then why it waits when it does.
std::string FetchProgressText(const FetchProgress& progress);

}  // namespace zk5
