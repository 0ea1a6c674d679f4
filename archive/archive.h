#pragma once

// The station's archive: one SQLite file holding every frame ever received
// or imported, so that the whole mission can be decoded across passes and
// stations. Frames are kept, not values: decoding is fast, and a calibration
// mended later applies to the whole past.
//
// Every hearing of a timed frame is stored as it came: its reception time,
// the station that heard it, where it came from and its AX.25 bytes. The
// rule of a SatNOGS batch is applied when the archive is read (kept_frames.h):
// the archive's timed frames are all its timed frames in time order, equal
// times in the order they were added, a frame left out when its bytes equal
// those of a kept frame at most 10 minutes before it. So the order in which
// files, exports and live runs were added does not count: the same frames
// give the same archive (frames of exactly the same time alone keep the order
// of their adding). A hearing stored already (the same bytes at the same time
// from the same station) is "already there" and not stored again.
//
// Frames without a time (hex-text captures, KISS captures without timestamp
// frames) are never left out: each capture's are kept whole, in file order,
// as a pass of their own, and a capture whose frames are all there already
// (the same file imported again) adds nothing. Read as a whole, the archive
// is its timed frames first, then the passes without times in the order they
// were imported.
//
// Records come from the frames in that order exactly as a batch of them
// decodes: a housekeeping frame begins a record with its time, an experiment
// frame writes into the latest record.
//
// An Archive is one connection to the file, for one thread at a time; any
// number of programs (or connections) may use the file at once.
//
// Each import is one transaction: a kill or a full disk in its middle leaves
// the archive as it was before, or with the whole import. The file is kept in
// SQLite's write-ahead log mode, so an archive being written can be read at
// the same time; a second writer waits a little, then hears the archive is
// locked.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/sqlite_database.h"
#include "core/reception_time.h"
#include "core/record_store.h"

namespace zk5 {

// Where a frame came from, as the pass list names it.
enum class FrameSource { kLiveRun, kKissCapture, kHexTextCapture, kSatnogsExport, kSatnogsDb };
std::string FrameSourceName(FrameSource source);

enum class ArchiveProblem {
  kNone,
  kNotAnArchive,  // the file is no archive of this program (or no SQLite file at all)
  kLocked,        // another program is writing it
  kDiskFull,      // nothing of the import was added
  kUnopened,      // the archive, or a file to import, cannot be opened
  kFailed,        // any other error of the database
};

struct ArchiveError {
  ArchiveProblem problem = ArchiveProblem::kNone;
  std::string detail;  // SQLite's own words, for the message

  explicit operator bool() const { return problem != ArchiveProblem::kNone; }
};

// "is not a Zabrel-K5 archive", "is locked by another program", ... : what
// follows the archive's path in a message.
std::string ArchiveErrorText(const ArchiveError& error);

// What an import added.
struct ImportCounts {
  long added = 0;          // frames stored
  long already_there = 0;  // frames the archive held already
  long without_time = 0;   // of those added, frames without a time
  long malformed_lines = 0;

  ImportCounts& operator+=(const ImportCounts& other);
};

// "120 frames added, 3 already there, 40 without a time"
std::string ImportCountsText(const ImportCounts& counts);

// A frame the SatNOGS DB gave, with its time, observer and station.
struct SatnogsDbFrame {
  std::string bytes;  // the AX.25 frame
  std::int64_t received_ms;
  std::string observer;
  std::string station_id;  // its digits; empty when the DB named none
};

// The station name a SatNOGS DB frame is kept under: "SatNOGS station 1234
// (observer)", "SatNOGS station ? (observer)" without a station number.
std::string SatnogsDbStationName(const SatnogsDbFrame& frame);

// One pass: timed frames less than 20 minutes apart, or the frames of one
// capture without times.
struct Pass {
  std::int64_t start_ms = kUnknownTime;  // its first and last frame; unknown for a pass without times
  std::int64_t end_ms = kUnknownTime;
  long frames = 0;                    // the frames kept
  long records = 0;                   // its housekeeping frames: the records it begins
  std::vector<std::string> stations;  // every station that heard one of its frames, sorted ("" unknown)
  std::vector<std::string> sources;   // where its frames came from, sorted
  std::int64_t capture = 0;           // a pass without times: its capture's number in the archive
  std::string capture_name;           // and the file it was imported from

  bool Timed() const { return start_ms != kUnknownTime; }
  std::int64_t DurationMs() const { return Timed() ? end_ms - start_ms : 0; }
};

inline constexpr std::int64_t kPassGapMs = 20 * 60 * 1000;

// The frames a timed hearing of an import or a live run brings.
struct TimedFrame {
  std::span<const std::uint8_t> bytes;
  std::int64_t received_ms;
};

class ArchiveImport;

enum class ArchiveOpening { kCreateWhenMissing, kExisting };

class Archive {
 public:
  // Opens the archive in `path`, making a new one when the file is empty,
  // or missing and `opening` allows it.
  static std::unique_ptr<Archive> Open(const std::string& path, ArchiveError& error,
                                       ArchiveOpening opening = ArchiveOpening::kCreateWhenMissing);

  // Imports, one transaction each; a file that cannot be opened adds nothing
  // (kUnopened). The station is the one that heard the frames ("" unknown).
  ArchiveError AddKissCapture(const std::string& path, const std::string& station, ImportCounts& counts);
  ArchiveError AddHexTextCapture(const std::string& path, const std::string& station, ImportCounts& counts);
  // A SatNOGS export's frames have no station: they are kept under "".
  ArchiveError AddSatnogsExport(const std::string& path, ImportCounts& counts);
  // A page of frames the SatNOGS DB gave (frames from other callsigns are
  // left out), each under its own station.
  ArchiveError AddSatnogsDbPage(std::span<const SatnogsDbFrame> frames, ImportCounts& counts);
  // The newest time of a frame from the SatNOGS DB; nullopt while there is none.
  std::optional<std::int64_t> NewestSatnogsDbTime();

  // A live run's frames as they arrive, each call one transaction. Frames
  // without a time join the run's own pass without times, named `run_name`.
  ArchiveError AddLiveFrames(std::span<const TimedFrame> frames, const std::string& station,
                             const std::string& run_name, ImportCounts& counts);

  // The passes, timed ones in time order, then those without times in the
  // order they were imported.
  ArchiveError Passes(std::vector<Pass>& passes);

  // Decodes into the store (after what it holds) the archive's frames as
  // one batch: all of them; those received from `from_ms` to `to_ms`, both
  // included (no frame without a time); or those of the chosen passes, in
  // the archive's order.
  ArchiveError ReadAll(RecordStore& store);
  ArchiveError ReadRange(std::int64_t from_ms, std::int64_t to_ms, RecordStore& store);
  ArchiveError ReadPasses(std::span<const Pass> passes, RecordStore& store);

  // How long a write waits for another program's to end before the archive
  // counts as locked (3 s unless set).
  void WaitWhenLocked(int milliseconds);

  ~Archive();

 private:
  friend class ArchiveImport;

  explicit Archive(SqliteDatabase db) : db_(std::move(db)) {}

  ArchiveError Setup();
  ArchiveError TrySetup();
  ArchiveError ErrorOf(int result) const;
  std::int64_t IdOf(const char* table, const std::string& name);
  ArchiveError ReadTimed(std::int64_t from_ms, std::int64_t to_ms, RecordStore& store);
  ArchiveError ReadUntimed(std::int64_t capture, RecordStore& store);
  std::int64_t DecodingStart(std::int64_t from_ms);
  std::map<std::int64_t, std::string> Names(const char* table);

  SqliteDatabase db_;
  std::int64_t live_capture_ = 0;  // the live run's pass without times, once it has one
};

}  // namespace zk5
