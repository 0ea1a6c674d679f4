/*
 * Keeps frames in an SQLite archive and reads them back for decoding. Each import (KISS capture,
 * hex-text capture, SatNOGS export, SatNOGS DB page, live run) goes through ArchiveImport, one
 * write transaction. It writes timed frames a chunk at a time and drops those already stored with
 * the same time, station and bytes. It stores frames without a time as a capture, unless a capture
 * with the same content hash and frame count exists. Reads walk the timed frames by time and
 * adding order, skip repeats through KeptFrames and decode into a RecordStore, then decode untimed
 * captures in position order. Open, which creates or checks the tables, must succeed before any
 * other call.
 */
#include "archive/archive.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <numeric>
#include <set>
#include <string_view>
#include <thread>

#include "archive/capture_frames.h"
#include "archive/kept_frames.h"
#include "core/frame_kind.h"
#include "input/kiss_reader.h"
#include "input/satnogs_export.h"

namespace zk5 {
namespace {

// 'ZK5A' in SQLite's application id: the file is an archive of this program.
constexpr std::int64_t kApplicationId = 0x5A4B3541;
constexpr std::int64_t kSchemaVersion = 1;
// A second writer waits this long for the first to end its transaction.
constexpr int kBusyTimeoutMs = 3000;

// Pages of 64 KiB hold some 450 frames each and keep the b-trees shallow
// (against 16 KiB, a tenth less work for a large import).
// The table of timed frames is ordered by time, then by the order of adding
// ("added", a counter kept in `counters`), so reading in the archive's order
// is one walk along it and a time range one stretch of it. Stations and
// sources are named once, in tables of their own.
constexpr std::string_view kSchema = R"(
PRAGMA page_size = 65536;
PRAGMA journal_mode = WAL;
BEGIN IMMEDIATE;
CREATE TABLE stations (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE sources (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE frames (
  time INTEGER NOT NULL,
  added INTEGER NOT NULL,
  station INTEGER NOT NULL,
  source INTEGER NOT NULL,
  bytes BLOB NOT NULL,
  PRIMARY KEY (time, added)
) WITHOUT ROWID;
CREATE TABLE captures (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  station INTEGER NOT NULL,
  source INTEGER NOT NULL,
  frames INTEGER NOT NULL,
  records INTEGER NOT NULL,
  content_hash INTEGER
);
CREATE INDEX captures_by_content ON captures (content_hash, frames);
CREATE TABLE untimed_frames (
  capture INTEGER NOT NULL,
  position INTEGER NOT NULL,
  housekeeping INTEGER NOT NULL,
  bytes BLOB NOT NULL,
  PRIMARY KEY (capture, position)
) WITHOUT ROWID;
INSERT INTO counters VALUES ('next_added', 1), ('newest_satnogs_db', -9223372036854775808);
INSERT INTO sources VALUES (1, 'live run'), (2, 'KISS capture'), (3, 'hex-text capture'), (4, 'SatNOGS export'),
                           (5, 'SatNOGS DB');
PRAGMA application_id = 1514878273;
PRAGMA user_version = 1;
COMMIT;
)";

// Source rows are numbered from 1, so an enumerator's value plus one is its row id. The schema's
// rows 1 to 5 therefore have to stay in the enumerators' order.
std::int64_t SourceId(FrameSource source) { return static_cast<std::int64_t>(source) + 1; }

// Views the same memory without copying, so the span is valid only while `text` is.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
// Views the same memory without copying, so the result is valid only while `bytes` is.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Adds an "s" unless the count is exactly 1: (1, "frame") gives "1 frame", while (0, "frame") and
// (3, "frame") give "0 frames" and "3 frames".
std::string Counted(long count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// FNV-1a over the frames of a capture without times, their kinds and
// lengths included: the same frames in the same order give the same value.
class ContentHash {
 public:
  // Mixes a kind tag (1 housekeeping, 2 any other), then the low 32 bits of the length as four
  // bytes, low byte first, then the bytes. The length keeps frame boundaries in the hash, so
  // frames "AB","C" and "A","BC" differ.
  void Add(std::span<const std::uint8_t> bytes, FrameKind kind) {
    Mix(kind == FrameKind::kHousekeeping ? 1 : 2);
    for (int shift = 0; shift < 32; shift += 8) Mix(static_cast<std::uint8_t>(bytes.size() >> shift));
    for (const std::uint8_t byte : bytes) Mix(byte);
  }
  // Reinterprets the 64-bit hash as signed so it fits SQLite's INTEGER column; hashes with the top
  // bit set become negative numbers.
  std::int64_t Value() const { return static_cast<std::int64_t>(hash_); }

 private:
  // One FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime, wrapping modulo 2^64.
  void Mix(std::uint8_t byte) { hash_ = (hash_ ^ byte) * 0x100000001b3ULL; }
  // The 64-bit FNV offset basis, the value of an empty capture.
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

// These texts are the same as the names in the schema's sources table.
std::string FrameSourceName(FrameSource source) {
  switch (source) {
    case FrameSource::kLiveRun:
      return "live run";
    case FrameSource::kKissCapture:
      return "KISS capture";
    case FrameSource::kHexTextCapture:
      return "hex-text capture";
    case FrameSource::kSatnogsExport:
      return "SatNOGS export";
    case FrameSource::kSatnogsDb:
      return "SatNOGS DB";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

// Each text reads as a predicate after the archive's name, e.g. "… is locked by another program
// writing it". kFailed appends SQLite's message.
std::string ArchiveErrorText(const ArchiveError& error) {
  switch (error.problem) {
    case ArchiveProblem::kNone:
      return "";
    case ArchiveProblem::kNotAnArchive:
      return "is not a Zabrel-K5 archive";
    case ArchiveProblem::kLocked:
      return "is locked by another program writing it";
    case ArchiveProblem::kDiskFull:
      return "cannot grow: the disk is full";
    case ArchiveProblem::kUnopened:
      return "could not be opened";
    case ArchiveProblem::kFailed:
      return "failed: " + error.detail;
  }
  return "";
}

// Adds all four counts, so results of several imports can be summed into one.
ImportCounts& ImportCounts::operator+=(const ImportCounts& other) {
  added += other.added;
  already_there += other.already_there;
  without_time += other.without_time;
  malformed_lines += other.malformed_lines;
  return *this;
}

// Example: added 1, already_there 2, without_time 0 gives "1 frame added, 2 already there, 0
// without a time". The malformed-line part is appended only when there are any.
std::string ImportCountsText(const ImportCounts& counts) {
  std::string text = Counted(counts.added, "frame") + " added, " + std::to_string(counts.already_there) +
                     " already there, " + std::to_string(counts.without_time) + " without a time";
  if (counts.malformed_lines > 0) text += ", " + Counted(counts.malformed_lines, "malformed line") + " skipped";
  return text;
}

// Example: station_id "12", no observer gives "SatNOGS station 12"; an empty station_id becomes
// "?". An observer is added in parentheses.
std::string SatnogsDbStationName(const SatnogsDbFrame& frame) {
  std::string name = "SatNOGS station " + (frame.station_id.empty() ? std::string("?") : frame.station_id);
  if (!frame.observer.empty()) name += " (" + frame.observer + ")";
  return name;
}

// One import: a transaction that adds frames, held in memory a chunk at a
// time, and is rolled back unless committed.
class ArchiveImport {
 public:
  // `counts` is touched only by a successful Finish, so a failed import leaves the caller's totals
  // as they were. The source is kept as its row id.
  ArchiveImport(Archive& archive, FrameSource source, ImportCounts& counts)
      : archive_(archive), db_(archive.db_), source_(SourceId(source)), counts_(counts) {}
  // Rolls back when Begin opened a transaction that Finish did not commit, so an early return or
  // any failed step discards every insert of this import.
  ~ArchiveImport() {
    if (open_) db_.Execute("ROLLBACK");
  }
  ArchiveImport(const ArchiveImport&) = delete;
  ArchiveImport& operator=(const ArchiveImport&) = delete;

  // BEGIN IMMEDIATE takes the write lock at once, so a second writer waits out the busy timeout
  // before anything is written. next_added_ is read inside the transaction, so no other writer can
  // take the same numbers. The two statements are prepared once and reused for every frame.
  ArchiveError Begin() {
    if (const int result = db_.Execute("BEGIN IMMEDIATE"); result != SQLITE_OK) return archive_.ErrorOf(result);
    open_ = true;
    next_added_ = db_.IntegerOf("SELECT value FROM counters WHERE name = 'next_added'", 1);
    insert_ = db_.Prepare("INSERT INTO frames (time, added, station, source, bytes) VALUES (?1, ?2, ?3, ?4, ?5)");
    existing_ = db_.Prepare("SELECT time, station, bytes FROM frames WHERE time BETWEEN ?1 AND ?2 ORDER BY time");
    return Failure();
  }

  // Caches ids by name, so a page with many frames from one station asks the archive once. IdOf
  // adds the name when it is new. It must precede AddTimed, AddUntimed and the capture inserts,
  // which use station_ (0 until set).
  void SetStation(const std::string& name) {
    const auto [known, added] = station_ids_.try_emplace(name, 0);
    if (added) known->second = archive_.IdOf("stations", name);
    station_ = known->second;
  }

  // Copies the bytes into one buffer and records offset and length, so the caller's span need not
  // outlive the call. Writing every 65536 frames bounds memory for large captures.
  void AddTimed(std::span<const std::uint8_t> bytes, std::int64_t received_ms) {
    chunk_.push_back({received_ms, station_, bytes_.size(), bytes.size()});
    bytes_.append(AsText(bytes));
    if (chunk_.size() == kChunkFrames) Flush();
  }

  // Untimed frames are all held until commit and hashed in order. The whole capture can then be
  // matched against stored captures before any of it is written.
  void AddUntimed(std::span<const std::uint8_t> bytes, FrameKind kind) {
    untimed_.push_back({kind, untimed_bytes_.size(), bytes.size()});
    untimed_bytes_.append(AsText(bytes));
    hash_.Add(bytes, kind);
  }

  // Stores what is left, the frames without a time as a capture named
  // `capture_name` (unless the archive has them already), and commits.
  ArchiveError Commit(const std::string& capture_name) {
    // Writes the last, partly filled chunk of timed frames before the capture and the counter.
    Flush();
    if (!untimed_.empty()) StoreCapture(capture_name);
    return Finish();
  }

  // Stores what is left, the frames without a time appended to the capture
  // `capture` (a new one when 0), and commits.
  ArchiveError CommitAppending(std::int64_t& capture, const std::string& capture_name) {
    // `capture` is passed by reference, so the caller keeps one capture across calls. Later
    // batches append after its earlier frames.
    Flush();
    if (!untimed_.empty()) {
      // A capture made here gets no content hash, so StoreCapture's match never finds it.
      if (capture == 0) capture = NewCapture(capture_name, std::nullopt);
      AppendUntimed(capture);
    }
    return Finish();
  }

  // Keeps the newest time of the frames, which the SatNOGS DB is next asked
  // for frames after.
  void KeepNewestSatnogsDbTime(std::int64_t received_ms) {
    // max() keeps the counter from going back when an older page is added later. An empty page
    // passes kUnknownTime, which max leaves below any larger stored value. It runs inside the
    // import's transaction and is rolled back with it.
    SqliteStatement update = db_.Prepare("UPDATE counters SET value = max(value, ?1) WHERE name = 'newest_satnogs_db'");
    update.Bind(1, received_ms);
    Check(update.Step());
  }

 private:
  static constexpr std::size_t kChunkFrames = 65536;

  // A timed frame of the current chunk; its bytes lie at offset..offset+length in bytes_.
  struct Timed {
    std::int64_t received_ms;
    std::int64_t station;
    std::size_t offset;
    std::size_t length;
  };
  // An untimed frame; its bytes lie in untimed_bytes_, which is never cleared during an import.
  struct Untimed {
    FrameKind kind;
    std::size_t offset;
    std::size_t length;
  };

  // Reports the first SQLite error recorded by Check, or no error.
  ArchiveError Failure() const { return result_ == SQLITE_OK ? ArchiveError{} : archive_.ErrorOf(result_); }
  void Check(int result) {
    // Keeps only the first failure; SQLITE_DONE and SQLITE_ROW are the normal results of a step.
    // After a failure, Flush stops inserting and Finish skips the COMMIT.
    if (result_ == SQLITE_OK && result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) result_ = result;
  }

  // Stores next_added_ so the next import continues the numbering. It commits only when nothing
  // failed. On failure open_ stays true, so the destructor rolls back, and pending counts are
  // never added.
  ArchiveError Finish() {
    SqliteStatement counter = db_.Prepare("UPDATE counters SET value = ?1 WHERE name = 'next_added'");
    counter.Bind(1, next_added_);
    Check(counter.Step());
    if (result_ == SQLITE_OK) Check(db_.Execute("COMMIT"));
    if (result_ != SQLITE_OK) return Failure();
    open_ = false;
    counts_ += pending_;
    return {};
  }

  std::string_view BytesOf(const Timed& frame) const { return {bytes_.data() + frame.offset, frame.length}; }

  // The chunk's frames that the archive or the chunk holds already: the same
  // bytes at the same time from the same station. Both are walked in time
  // order, so only frames of the same time are ever compared.
  std::vector<bool> AlreadyThere() {
    // Sorts chunk indices by time. The sort is stable, so frames of equal time keep their chunk
    // order and the first copy is the one kept. Captures already in time order skip the sort.
    std::vector<std::size_t> order(chunk_.size());
    std::iota(order.begin(), order.end(), 0);
    const auto earlier = [&](std::size_t a, std::size_t b) { return chunk_[a].received_ms < chunk_[b].received_ms; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) std::stable_sort(order.begin(), order.end(), earlier);

    std::string stored_bytes;
    std::vector<Timed> stored;
    // Asks only for stored frames between the chunk's earliest and latest times. Flush never calls
    // this with an empty chunk, which front() and back() need.
    existing_.Bind(1, chunk_[order.front()].received_ms);
    existing_.Bind(2, chunk_[order.back()].received_ms);
    int step;
    // Loads every stored frame in that range into memory, in time order, as the merge below needs.
    while ((step = existing_.Step()) == SQLITE_ROW) {
      const auto bytes = existing_.Blob(2);
      stored.push_back({existing_.Integer(0), existing_.Integer(1), stored_bytes.size(), bytes.size()});
      stored_bytes.append(AsText(bytes));
    }
    Check(step);
    // Reset lets the same statement be bound again for the next chunk.
    existing_.Reset();

    std::vector<bool> there(chunk_.size(), false);
    // next_stored only moves forward, as in a merge: each frame skips stored frames of earlier
    // times.
    std::size_t next_stored = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Timed& frame = chunk_[order[i]];
      while (next_stored < stored.size() && stored[next_stored].received_ms < frame.received_ms) ++next_stored;
      // Compares with every stored frame of exactly the same time; a match in station and bytes
      // marks the frame as already there.
      for (std::size_t s = next_stored; s < stored.size() && stored[s].received_ms == frame.received_ms; ++s) {
        if (stored[s].station == frame.station &&
            std::string_view(stored_bytes.data() + stored[s].offset, stored[s].length) == BytesOf(frame))
          there[order[i]] = true;
      }
      // Looks back over the chunk's earlier frames of the same time, skipping ones already marked.
      // Example: three equal frames at one time, none stored: the first stays unmarked, and the
      // second and third both match it, so only the first is inserted.
      for (std::size_t j = i; j-- > 0 && chunk_[order[j]].received_ms == frame.received_ms;) {
        const Timed& before = chunk_[order[j]];
        if (!there[order[j]] && before.station == frame.station && BytesOf(before) == BytesOf(frame))
          there[order[i]] = true;
      }
    }
    return there;
  }

  // Inserts the chunk's unmarked frames and counts the rest as already there. Clearing bytes_
  // afterwards restarts offsets at 0 for the next chunk.
  void Flush() {
    if (chunk_.empty() || result_ != SQLITE_OK) return;
    const std::vector<bool> there = AlreadyThere();
    for (std::size_t i = 0; i < chunk_.size() && result_ == SQLITE_OK; ++i) {
      if (there[i]) {
        ++pending_.already_there;
        continue;
      }
      insert_.Bind(1, chunk_[i].received_ms);
      // Adding numbers grow in insertion order. Frames of equal time are read back in the order
      // they were added through the (time, added) key.
      insert_.Bind(2, next_added_++);
      insert_.Bind(3, chunk_[i].station);
      insert_.Bind(4, source_);
      insert_.BindBlob(5, AsBytes(BytesOf(chunk_[i])));
      Check(insert_.Step());
      insert_.Reset();
      ++pending_.added;
    }
    chunk_.clear();
    bytes_.clear();
  }

  // Counts the housekeeping frames among the untimed ones; the capture's `records` column holds
  // this sum.
  long Records() const {
    return static_cast<long>(std::count_if(untimed_.begin(), untimed_.end(),
                                           [](const Untimed& f) { return f.kind == FrameKind::kHousekeeping; }));
  }

  // Creates the capture with zero frames and records; AppendUntimed adds the counts. Returns the
  // new row's id.
  std::int64_t NewCapture(const std::string& name, std::optional<std::int64_t> content_hash) {
    SqliteStatement insert = db_.Prepare(
        "INSERT INTO captures (name, station, source, frames, records, content_hash) VALUES (?1, ?2, ?3, 0, 0, ?4)");
    insert.Bind(1, name);
    insert.Bind(2, station_);
    insert.Bind(3, source_);
    if (content_hash) {
      insert.Bind(4, *content_hash);
    } else {
      insert.BindNull(4);
    }
    Check(insert.Step());
    return sqlite3_last_insert_rowid(db_.Handle());
  }

  // A stored capture with the same hash and frame count makes the whole capture count as already
  // there, and nothing is written. Re-importing the same hex-text file therefore adds nothing.
  void StoreCapture(const std::string& name) {
    SqliteStatement known = db_.Prepare("SELECT 1 FROM captures WHERE content_hash = ?1 AND frames = ?2");
    known.Bind(1, hash_.Value());
    known.Bind(2, static_cast<std::int64_t>(untimed_.size()));
    const int step = known.Step();
    Check(step);
    if (step == SQLITE_ROW) {
      pending_.already_there += static_cast<long>(untimed_.size());
      return;
    }
    AppendUntimed(NewCapture(name, hash_.Value()));
  }

  // Positions continue from the capture's stored frame count. Example: a capture holding 5 frames
  // gets a batch of 3 at positions 5, 6 and 7. Each of these frames counts both as added and as
  // without a time.
  void AppendUntimed(std::int64_t capture) {
    const std::int64_t first_position =
        db_.IntegerOf("SELECT frames FROM captures WHERE id = " + std::to_string(capture), 0);
    SqliteStatement insert =
        db_.Prepare("INSERT INTO untimed_frames (capture, position, housekeeping, bytes) VALUES (?1, ?2, ?3, ?4)");
    std::int64_t position = first_position;
    for (const Untimed& frame : untimed_) {
      insert.Bind(1, capture);
      insert.Bind(2, position++);
      insert.Bind(3, frame.kind == FrameKind::kHousekeeping ? 1 : 0);
      insert.BindBlob(4, AsBytes({untimed_bytes_.data() + frame.offset, frame.length}));
      Check(insert.Step());
      insert.Reset();
    }
    SqliteStatement count =
        db_.Prepare("UPDATE captures SET frames = frames + ?2, records = records + ?3 WHERE id = ?1");
    count.Bind(1, capture);
    count.Bind(2, static_cast<std::int64_t>(untimed_.size()));
    count.Bind(3, Records());
    Check(count.Step());
    pending_.added += static_cast<long>(untimed_.size());
    pending_.without_time += static_cast<long>(untimed_.size());
  }

  Archive& archive_;
  SqliteDatabase& db_;
  std::int64_t source_;
  std::int64_t station_ = 0;
  std::map<std::string, std::int64_t> station_ids_;
  ImportCounts& counts_;
  ImportCounts pending_;  // counted into counts_ once committed
  bool open_ = false;
  int result_ = SQLITE_OK;
  std::int64_t next_added_ = 1;
  SqliteStatement insert_;
  SqliteStatement existing_;
  std::vector<Timed> chunk_;
  std::string bytes_;
  std::vector<Untimed> untimed_;
  std::string untimed_bytes_;
  ContentHash hash_;
};

// Creates the file only with kCreateWhenMissing. The busy timeout is set before Setup, so Setup's
// statements already wait for another writer. On failure `error` is set and the result is null.
std::unique_ptr<Archive> Archive::Open(const std::string& path, ArchiveError& error, ArchiveOpening opening) {
  SqliteDatabase db;
  if (db.Open(path, opening == ArchiveOpening::kCreateWhenMissing) != SQLITE_OK) {
    error = {ArchiveProblem::kUnopened, db.ErrorText()};
    return nullptr;
  }
  sqlite3_busy_timeout(db.Handle(), kBusyTimeoutMs);
  std::unique_ptr<Archive> archive(new Archive(std::move(db)));
  error = archive->Setup();
  if (error) return nullptr;
  return archive;
}

Archive::~Archive() = default;

// Changes how long later statements wait for another program's lock; it replaces the 3000 ms set
// in Open.
void Archive::WaitWhenLocked(int milliseconds) { sqlite3_busy_timeout(db_.Handle(), milliseconds); }

// Two programs (or the window's threads) may open a new file at the same
// moment: the one whose tables come second, or that finds the file locked
// while the other makes them, looks again until they are there.
ArchiveError Archive::Setup() {
  // Retries TrySetup every 10 ms, only while it reports the file locked, for up to kBusyTimeoutMs
  // from the first try. Any other result returns at once.
  constexpr auto kPause = std::chrono::milliseconds(10);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const ArchiveError error = TrySetup();
    if (error.problem != ArchiveProblem::kLocked || std::chrono::steady_clock::now() >= give_up) return error;
    std::this_thread::sleep_for(kPause);
  }
}

// A new file gets the tables; any other must carry this program's
// application id, and the WAL mode is kept up.
ArchiveError Archive::TrySetup() {
  SqliteStatement tables = db_.Prepare("SELECT count(*) FROM sqlite_master");
  // If the statement could not be prepared, the connection's error code stands in for the step
  // result.
  const int step = tables.IsPrepared() ? tables.Step() : sqlite3_errcode(db_.Handle());
  if (step != SQLITE_ROW) return ErrorOf(step);
  const bool empty = tables.Integer(0) == 0;
  tables = SqliteStatement();
  const std::int64_t application_id = db_.IntegerOf("PRAGMA application_id", -1);
  // Only an empty file whose application id is 0 gets the schema. A file with tables but a
  // different id, or with id 0 and tables, is not an archive.
  if (empty && application_id == 0) {
    if (const int result = db_.Execute(kSchema); result != SQLITE_OK) {
      // Ends the schema's BEGIN IMMEDIATE if it failed part way, so the connection is not left
      // inside a transaction.
      db_.Execute("ROLLBACK");
      // Another program may have made the tables in the meantime.
      if (db_.IntegerOf("PRAGMA application_id", -1) != kApplicationId) return ErrorOf(result);
    }
  } else if (application_id != kApplicationId) {
    return {ArchiveProblem::kNotAnArchive, ""};
  }
  // A file of this program with another schema number is refused rather than read.
  if (db_.IntegerOf("PRAGMA user_version", 0) != kSchemaVersion)
    return {ArchiveProblem::kNotAnArchive, "made by another version of the program"};
  // WAL mode is set again on every open. synchronous = NORMAL holds only for this connection, so
  // it has to be set each time.
  if (const int result = db_.Execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"); result != SQLITE_OK)
    return ErrorOf(result);
  return {};
}

ArchiveError Archive::ErrorOf(int result) const {
  // Masks extended result codes down to their primary code. Example: SQLITE_BUSY_SNAPSHOT, 517,
  // gives 517 & 0xFF = 5, SQLITE_BUSY, and so kLocked.
  switch (result & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {ArchiveProblem::kLocked, db_.ErrorText()};
    case SQLITE_FULL:
      return {ArchiveProblem::kDiskFull, db_.ErrorText()};
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return {ArchiveProblem::kNotAnArchive, db_.ErrorText()};
    case SQLITE_CANTOPEN:
      return {ArchiveProblem::kUnopened, db_.ErrorText()};
    default:
      return {ArchiveProblem::kFailed, db_.ErrorText()};
  }
}

// Relies on the UNIQUE name: INSERT OR IGNORE adds the name only when new, then the select finds
// its id either way. For "stations" the text becomes "INSERT OR IGNORE INTO stations (name) …". It
// returns 0 when no row is found.
std::int64_t Archive::IdOf(const char* table, const std::string& name) {
  const std::string from = std::string(" ") + table + " ";
  SqliteStatement insert = db_.Prepare("INSERT OR IGNORE INTO" + from + "(name) VALUES (?1)");
  insert.Bind(1, name);
  insert.Step();
  SqliteStatement select = db_.Prepare("SELECT id FROM" + from + "WHERE name = ?1");
  select.Bind(1, name);
  return select.Step() == SQLITE_ROW ? select.Integer(0) : 0;
}

// Frames whose time the reader reports as kUnknownTime become an untimed capture named by the
// path, with the kind taken from the frame's length. All others go in as timed frames.
ArchiveError Archive::AddKissCapture(const std::string& path, const std::string& station, ImportCounts& counts) {
  ArchiveImport import(*this, FrameSource::kKissCapture, counts);
  if (ArchiveError error = import.Begin()) return error;
  import.SetStation(station);
  const bool opened = ReadKissFrames(path, [&](std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
    if (received_ms == kUnknownTime) {
      import.AddUntimed(ax25, FrameKindOf(ax25.size()));
    } else {
      import.AddTimed(ax25, received_ms);
    }
  });
  // Returning here leaves the transaction open; the import's destructor rolls it back.
  if (!opened) return {ArchiveProblem::kUnopened, ""};
  return import.Commit(path);
}

// A hex-text capture has no times, so every frame is untimed, with the kind given by the reader.
ArchiveError Archive::AddHexTextCapture(const std::string& path, const std::string& station, ImportCounts& counts) {
  ArchiveImport import(*this, FrameSource::kHexTextCapture, counts);
  if (ArchiveError error = import.Begin()) return error;
  import.SetStation(station);
  const bool opened = ReadHexTextFrames(
      path, [&](std::span<const std::uint8_t> bytes, FrameKind kind) { import.AddUntimed(bytes, kind); });
  if (!opened) return {ArchiveProblem::kUnopened, ""};
  return import.Commit(path);
}

// Every frame of the export shares one station row, the one named by the empty string. Only the
// times distinguish the frames.
ArchiveError Archive::AddSatnogsExport(const std::string& path, ImportCounts& counts) {
  ArchiveImport import(*this, FrameSource::kSatnogsExport, counts);
  if (ArchiveError error = import.Begin()) return error;
  import.SetStation("");
  long malformed = 0;
  const bool opened = ReadSatnogsExportFrames(
      path, [&](std::span<const std::uint8_t> ax25, std::int64_t received_ms) { import.AddTimed(ax25, received_ms); },
      malformed);
  if (!opened) return {ArchiveProblem::kUnopened, ""};
  ArchiveError error = import.Commit(path);
  // Malformed lines go straight into the caller's counts, and only after a successful commit.
  if (!error) counts.malformed_lines += malformed;
  return error;
}

// Frames without a plausible time, or that FromSatellite rejects, are skipped and counted nowhere.
// The station is set per frame, as each frame names its own. All frames are timed, so the capture
// name given to Commit is never used.
ArchiveError Archive::AddSatnogsDbPage(std::span<const SatnogsDbFrame> frames, ImportCounts& counts) {
  ArchiveImport import(*this, FrameSource::kSatnogsDb, counts);
  if (ArchiveError error = import.Begin()) return error;
  std::int64_t newest = kUnknownTime;
  for (const SatnogsDbFrame& frame : frames) {
    const std::int64_t received_ms = PlausibleTimeOrUnknown(frame.received_ms);
    if (received_ms == kUnknownTime || !FromSatellite(AsBytes(frame.bytes))) continue;
    import.SetStation(SatnogsDbStationName(frame));
    import.AddTimed(AsBytes(frame.bytes), received_ms);
    newest = std::max(newest, received_ms);
  }
  import.KeepNewestSatnogsDbTime(newest);
  return import.Commit("");
}

// No value while the counter still holds kUnknownTime, as happens when no page has been added.
std::optional<std::int64_t> Archive::NewestSatnogsDbTime() {
  const std::int64_t newest =
      db_.IntegerOf("SELECT value FROM counters WHERE name = 'newest_satnogs_db'", kUnknownTime);
  if (newest == kUnknownTime) return std::nullopt;
  return newest;
}

// Untimed frames of every live batch go into one capture, live_capture_. It is made on the first
// batch that has any and is kept for this Archive object. The id is kept only after a successful
// commit, so a rolled-back capture is not reused.
ArchiveError Archive::AddLiveFrames(std::span<const TimedFrame> frames, const std::string& station,
                                    const std::string& run_name, ImportCounts& counts) {
  ArchiveImport import(*this, FrameSource::kLiveRun, counts);
  if (ArchiveError error = import.Begin()) return error;
  import.SetStation(station);
  for (const TimedFrame& frame : frames) {
    if (frame.received_ms == kUnknownTime) {
      import.AddUntimed(frame.bytes, FrameKindOf(frame.bytes.size()));
    } else {
      import.AddTimed(frame.bytes, frame.received_ms);
    }
  }
  std::int64_t capture = live_capture_;
  ArchiveError error = import.CommitAppending(capture, run_name);
  if (!error) live_capture_ = capture;
  return error;
}

// Where decoding must start for frames from `from_ms` on to be kept or left
// out as reading the whole archive would: a frame is left out only for a
// kept frame at most 10 minutes before it, so the frames before a gap of
// more than 10 minutes decide nothing after it. Walks back to the last such
// gap.
std::int64_t Archive::DecodingStart(std::int64_t from_ms) {
  // Walks back from `from_ms` while each earlier frame lies within kDuplicateWindowMs of the last
  // one taken. Example with a 10-minute window: frames 5, 8 and 30 minutes before `from_ms` give a
  // start 8 minutes before it, since 30 − 8 = 22 minutes exceeds the window.
  SqliteStatement earlier = db_.Prepare("SELECT time FROM frames WHERE time < ?1 ORDER BY time DESC");
  earlier.Bind(1, from_ms);
  std::int64_t start = from_ms;
  while (earlier.Step() == SQLITE_ROW) {
    const std::int64_t time = earlier.Integer(0);
    if (start - time > kDuplicateWindowMs) break;
    start = time;
  }
  return start;
}

ArchiveError Archive::ReadTimed(std::int64_t from_ms, std::int64_t to_ms, RecordStore& store) {
  // A read from the earliest time needs no walk back.
  const std::int64_t start = from_ms == std::numeric_limits<std::int64_t>::min() ? from_ms : DecodingStart(from_ms);
  SqliteStatement frames =
      db_.Prepare("SELECT time, bytes FROM frames WHERE time BETWEEN ?1 AND ?2 ORDER BY time, added");
  frames.Bind(1, start);
  frames.Bind(2, to_ms);
  KeptFrames kept;
  FrameBytes frame;
  int step;
  while ((step = frames.Step()) == SQLITE_ROW) {
    const std::int64_t received_ms = frames.Integer(0);
    const std::span<const std::uint8_t> bytes = frames.Blob(1);
    // Frames before `from_ms` are only fed to `kept`, so later repeats are judged as in a full
    // read, and are not decoded. Repeats are skipped in any case.
    if (kept.Repeated(bytes, received_ms, 0) || received_ms < from_ms) continue;
    frame.Assign(bytes);
    DecodeFrame(FrameKindOf(bytes.size()), frame, received_ms, store);
  }
  return ErrorOf(step);
}

// Untimed frames are decoded in position order with no repeat check and no time. The kind comes
// from the stored housekeeping flag.
ArchiveError Archive::ReadUntimed(std::int64_t capture, RecordStore& store) {
  SqliteStatement frames =
      db_.Prepare("SELECT housekeeping, bytes FROM untimed_frames WHERE capture = ?1 ORDER BY position");
  frames.Bind(1, capture);
  FrameBytes frame;
  int step;
  while ((step = frames.Step()) == SQLITE_ROW) {
    frame.Assign(frames.Blob(1));
    DecodeFrame(frames.Integer(0) ? FrameKind::kHousekeeping : FrameKind::kExperiment, frame, store);
  }
  return ErrorOf(step);
}

// One read transaction, so timed frames and captures come from the same snapshot even while
// another program writes.
ArchiveError Archive::ReadAll(RecordStore& store) {
  SqliteReadTransaction snapshot(db_);
  if (ArchiveError error =
          ReadTimed(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), store))
    return error;
  SqliteStatement captures = db_.Prepare("SELECT id FROM captures ORDER BY id");
  int step;
  while ((step = captures.Step()) == SQLITE_ROW) {
    if (ArchiveError error = ReadUntimed(captures.Integer(0), store)) return error;
  }
  return ErrorOf(step);
}

ArchiveError Archive::ReadRange(std::int64_t from_ms, std::int64_t to_ms, RecordStore& store) {
  SqliteReadTransaction snapshot(db_);
  return ReadTimed(from_ms, to_ms, store);
}

// Timed passes are read in order of start time, then untimed ones in order of capture id. A
// failure stops the rest.
ArchiveError Archive::ReadPasses(std::span<const Pass> passes, RecordStore& store) {
  SqliteReadTransaction snapshot(db_);
  std::vector<const Pass*> timed;
  std::vector<const Pass*> untimed;
  for (const Pass& pass : passes) (pass.Timed() ? timed : untimed).push_back(&pass);
  std::sort(timed.begin(), timed.end(), [](const Pass* a, const Pass* b) { return a->start_ms < b->start_ms; });
  std::sort(untimed.begin(), untimed.end(), [](const Pass* a, const Pass* b) { return a->capture < b->capture; });
  for (const Pass* pass : timed) {
    if (ArchiveError error = ReadTimed(pass->start_ms, pass->end_ms, store)) return error;
  }
  for (const Pass* pass : untimed) {
    if (ArchiveError error = ReadUntimed(pass->capture, store)) return error;
  }
  return {};
}

// Appends to `passes` without clearing it; `first` marks where this call's passes begin. A timed
// frame starts a new pass when it comes at least kPassGapMs after the current pass's last kept
// frame. Afterwards each capture is added as one pass of its own.
ArchiveError Archive::Passes(std::vector<Pass>& passes) {
  SqliteReadTransaction snapshot(db_);
  const std::map<std::int64_t, std::string> stations = Names("stations");
  const std::map<std::int64_t, std::string> sources = Names("sources");
  std::vector<std::set<std::int64_t>> station_ids;
  std::vector<std::set<std::int64_t>> source_ids;
  const std::size_t first = passes.size();

  SqliteStatement frames = db_.Prepare("SELECT time, station, source, bytes FROM frames ORDER BY time, added");
  KeptFrames kept;
  int step;
  while ((step = frames.Step()) == SQLITE_ROW) {
    const std::int64_t received_ms = frames.Integer(0);
    const std::span<const std::uint8_t> bytes = frames.Blob(3);
    // end_ms is the time of the pass's last kept frame, so repeats never stretch a pass.
    const bool new_pass = passes.size() == first || received_ms - passes.back().end_ms >= kPassGapMs;
    const int candidate = static_cast<int>(passes.size() - first) - (new_pass ? 0 : 1);
    // For a repeat, Repeated gives the pass of the kept copy. That pass gets the repeat's station
    // and source but not another frame.
    const std::optional<int> repeated = kept.Repeated(bytes, received_ms, candidate);
    // `at` counts from `first`, as station_ids and source_ids hold only this call's passes.
    const std::size_t at = static_cast<std::size_t>(repeated.value_or(candidate));
    if (!repeated) {
      if (new_pass) {
        passes.emplace_back().start_ms = received_ms;
        station_ids.emplace_back();
        source_ids.emplace_back();
      }
      Pass& pass = passes[first + at];
      pass.end_ms = received_ms;
      ++pass.frames;
      if (FrameKindOf(bytes.size()) == FrameKind::kHousekeeping) ++pass.records;
    }
    station_ids[at].insert(frames.Integer(1));
    source_ids[at].insert(frames.Integer(2));
  }
  if (ArchiveError error = ErrorOf(step)) return error;
  for (std::size_t i = 0; i < station_ids.size(); ++i) {
    // The id sets are turned into names and sorted, so each pass lists each station and source
    // once, in name order.
    for (const std::int64_t id : station_ids[i]) passes[first + i].stations.push_back(stations.at(id));
    for (const std::int64_t id : source_ids[i]) passes[first + i].sources.push_back(sources.at(id));
    std::sort(passes[first + i].stations.begin(), passes[first + i].stations.end());
    std::sort(passes[first + i].sources.begin(), passes[first + i].sources.end());
  }

  // A capture's station, source and counts come from its row rather than from counting its frames.
  SqliteStatement captures = db_.Prepare("SELECT id, name, station, source, frames, records FROM captures ORDER BY id");
  while ((step = captures.Step()) == SQLITE_ROW) {
    Pass pass;
    pass.capture = captures.Integer(0);
    pass.capture_name = std::string(captures.Text(1));
    pass.stations = {stations.at(captures.Integer(2))};
    pass.sources = {sources.at(captures.Integer(3))};
    pass.frames = static_cast<long>(captures.Integer(4));
    pass.records = static_cast<long>(captures.Integer(5));
    passes.push_back(std::move(pass));
  }
  return ErrorOf(step);
}

// Maps every row's id to its name; Passes uses it to name stations and sources without a join per
// frame.
std::map<std::int64_t, std::string> Archive::Names(const char* table) {
  std::map<std::int64_t, std::string> names;
  SqliteStatement rows = db_.Prepare(std::string("SELECT id, name FROM ") + table);
  while (rows.Step() == SQLITE_ROW) names.emplace(rows.Integer(0), std::string(rows.Text(1)));
  return names;
}

}  // namespace zk5
