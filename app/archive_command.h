#pragma once

// zabrel-decode's archive (archive/archive.h): adding capture FILEs to it,
// its pass list, and the messages of both.

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "archive/archive.h"

namespace zk5 {

// The archive of `path` (made when missing if `opening` allows it), or
// nullptr after saying why it cannot be opened.
std::unique_ptr<Archive> OpenArchive(const std::string& path,
                                     ArchiveOpening opening = ArchiveOpening::kCreateWhenMissing);

// "<path> is locked by another program writing it: nothing of FILE added",
// on standard error; `what` names what was not added.
void PrintArchiveError(const std::string& path, const ArchiveError& error, const std::string& what);

// Adds the FILEs to the archive, one transaction each, and says what was
// added: "N frames added, D already there, U without a time". The frames of
// a KISS or hex-text capture are this station's (conf.ini's STATION or
// CALLSIGN); those of a SatNOGS export have no station. Returns the exit
// code: 1 when a file could not be opened or added.
int AddFilesToArchive(const Options& options);

// Downloads the satellite's frames from the SatNOGS DB conf.ini names into
// the archive (made when missing), each page one transaction: from --from,
// else from the newest frame an earlier fetch took, up to --to. Says why it
// waits, then what it fetched and added: "120 frames fetched in 2 pages:
// 118 frames added, 2 already there, 0 without a time". Returns the exit
// code: 1 when the settings are unfit, the fetch ended early or a page could
// not be added (the pages before it stay).
int FetchIntoArchive(const Options& options);

// The pass list as CSV, one line a pass after a header, every field followed
// by ";" and every line ended by CR LF as in the CSV table:
//
//   start (UTC);end (UTC);duration (s);frames;records;stations;sources;capture;
//   2026-12-13T01:00:00.000Z;2026-12-13T01:09:30.000Z;570;40;20;DK0XY, unknown;KISS capture;;
//   ;;;16;5;DK0XY;hex-text capture;pass.txt;
//
// A pass without times has its start, end and duration empty and names the
// capture it was imported from; an unknown station reads "unknown".
std::string PassListCsv(const std::vector<Pass>& passes);

// Writes the archive's pass list to standard output; the exit code.
int WritePassList(Archive& archive, const std::string& path);

}  // namespace zk5
