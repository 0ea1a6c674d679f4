/*
 * Tests how TelemetrySession loads a batch of capture files, along with the helpers that pick a
 * capture kind from a file name and group a file list into runs. ThreeFiles splits one generated
 * capture across three files so that records straddle the file boundaries. The tests check that
 * records, listener callbacks, byte counts and InputPath come out as if the files had been read
 * one after another. Other tests cover a file that cannot be opened, a listener that asks to stop,
 * loads that add to the store until ResetRecordStore, and how KISS timestamps attach to frames.
 */
#include "input/telemetry_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::RecordingListener;
using fixtures::TempDir;

// The paths of the written files, and the records a single pass over the unsplit capture decodes.
struct Batch {
  std::vector<std::string> paths;
  RecordStore expected;  // what reading the files one after the other must give
};

// Three capture files of the kind with 3, 1 and 1 housekeeping frames, where
// the second and third files start with an experiment frame that belongs to
// the last record of the file before.
Batch ThreeFiles(const TempDir& dir, CaptureKind kind) {
  // Only kKiss gets .kss; every other kind, here kHexText, gets .txt.
  const std::string extension = kind == CaptureKind::kKiss ? ".kss" : ".txt";
  // Five housekeeping frames with two experiment frames each give 15 frames, indices 0 to 14.
  const GeneratedCapture whole =
      GenerateCapture({.kind = kind, .housekeeping_frames = 5, .experiments_per_housekeeping = 2, .seed = 3});
  // Encodes the half-open range [first, last): each frame as a KISS frame, or as a hex-text line
  // ending in CRLF.
  auto encode = [&](std::size_t first, std::size_t last) {
    std::string bytes;
    for (std::size_t i = first; i < last; ++i) {
      bytes += kind == CaptureKind::kKiss ? KissFrame(whole.frames[i]) : HexTextLine(whole.frames[i], false) + "\r\n";
    }
    return bytes;
  };
  // Frames: H E E H E E H E | E H E | E H E E
  Batch batch;
  // The splits at 8 and 11 cut records apart. Frames 0 to 7 end on the third record's first
  // experiment frame, so its second experiment frame opens b. b holds frames 8 to 10, and c holds
  // frames 11 to 14, starting with the fourth record's last experiment frame.
  batch.paths = {dir.Write("a" + extension, encode(0, 8)), dir.Write("b" + extension, encode(8, 11)),
                 dir.Write("c" + extension, encode(11, 15))};
  // Expected records come from the whole list, so a match shows that splitting into files changed
  // nothing.
  fixtures::DecodeFrames(whole.frames, batch.expected);
  return batch;
}

// Only the last path component's final extension counts. It is matched regardless of case, and
// Windows backslashes separate components as well.
TEST(CaptureKindOfFile, TheNameTellsTheKind) {
  struct Case {
    const char* path;
    CaptureKind kind;
  };
  const Case cases[] = {
      {"/sat/pass.kss", CaptureKind::kKiss},
      {"/sat/PASS.KSS", CaptureKind::kKiss},
      {"/sat/44352-1-20261213.csv", CaptureKind::kSatnogs},
      {"/sat/pass.txt", CaptureKind::kHexText},
      {"/sat/pass", CaptureKind::kHexText},
      {"/sat.kss/pass", CaptureKind::kHexText},  // a folder's name tells nothing
      {R"(C:\sat\pass.kss)", CaptureKind::kKiss},
      {"/sat/pass.kss.txt", CaptureKind::kHexText},
  };
  for (const Case& test : cases) EXPECT_EQ(CaptureKindOfFile(test.path), test.kind) << test.path;
}

TEST(RunsOfTheSameKind, KeepTheFilesInTheirOrder) {
  // Neighbouring paths of one kind form a run. A kind that comes back later starts a new run, so
  // these six paths give four runs: {a, b}, {c}, {d} and {e, f}.
  const std::vector<CaptureRun> runs = RunsOfTheSameKind({"a.kss", "b.kss", "c.txt", "d.kss", "e.csv", "f.csv"});
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].kind, CaptureKind::kKiss);
  EXPECT_EQ(runs[0].paths, (std::vector<std::string>{"a.kss", "b.kss"}));
  EXPECT_EQ(runs[1].kind, CaptureKind::kHexText);
  EXPECT_EQ(runs[2].paths, std::vector<std::string>{"d.kss"});
  EXPECT_EQ(runs[3].kind, CaptureKind::kSatnogs);
  EXPECT_TRUE(RunsOfTheSameKind({}).empty());
}

TEST(LoadCaptureBatch, FilesAddUpInListOrder) {
  // Each kind gets a fresh folder, session and listener, so the two passes do not share state.
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const Batch batch = ThreeFiles(dir, kind);
    TelemetrySession session;
    RecordingListener listener;
    const BatchOutcome outcome = session.LoadCaptureBatch(kind, batch.paths, listener);

    EXPECT_TRUE(outcome.unopened.empty());
    fixtures::ExpectSameRecords(session.Store(), batch.expected);
    EXPECT_EQ(listener.started, batch.paths);
    EXPECT_EQ(listener.finished, 3);
    // InputPath names the last file of the batch.
    EXPECT_EQ(session.InputPath(), batch.paths.back());
    std::uintmax_t batch_bytes = 0;
    for (const std::string& path : batch.paths) batch_bytes += std::filesystem::file_size(path);
    // bytes_read adds up across all files and must equal their total size on disk.
    EXPECT_EQ(listener.bytes_read, batch_bytes);
  }
}

TEST(LoadCaptureBatch, UnopenedFileIsPassedOver) {
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    Batch batch = ThreeFiles(dir, kind);
    // Losing b drops its frames, leaving a's three records and c's one, four in all.
    batch.paths[1] = dir.PathOf("vanished");
    TelemetrySession session;
    RecordingListener listener;
    const BatchOutcome outcome = session.LoadCaptureBatch(kind, batch.paths, listener);

    EXPECT_EQ(outcome.unopened, std::vector<std::string>{batch.paths[1]});
    // The unopened file is still reported as started and finished, in its place in the list.
    EXPECT_EQ(listener.started, batch.paths);
    EXPECT_EQ(listener.finished, 3);
    EXPECT_EQ(session.Store().RecordCount(), 4);
    EXPECT_EQ(session.InputPath(), batch.paths[2]);
  }
}

TEST(LoadCaptureBatch, StopsWhenAsked) {
  TempDir dir;
  const Batch batch = ThreeFiles(dir, CaptureKind::kKiss);
  TelemetrySession session;
  RecordingListener listener;
  // The listener asks to stop after a.kss, so only its three records load.
  listener.stop_after_first_file = true;
  session.LoadCaptureBatch(CaptureKind::kKiss, batch.paths, listener);
  EXPECT_EQ(listener.started.size(), 1u);
  EXPECT_EQ(session.Store().RecordCount(), 3);
}

TEST(LoadCaptureBatch, ReadsAfterTheRecordsAlreadyThereUntilReset) {
  TempDir dir;
  const Batch batch = ThreeFiles(dir, CaptureKind::kKiss);
  TelemetrySession session;
  RecordingListener listener;
  session.LoadCaptureBatch(CaptureKind::kKiss, {batch.paths[0]}, listener);
  session.LoadCaptureBatch(CaptureKind::kKiss, {batch.paths[0]}, listener);
  // Loading the same file twice does not clear or deduplicate; its three records are stored twice.
  EXPECT_EQ(session.Store().RecordCount(), 6);
  session.Store().ResetRecordStore();
  session.LoadCaptureBatch(CaptureKind::kKiss, {batch.paths[0]}, listener);
  EXPECT_EQ(session.Store().RecordCount(), 3);
}

constexpr std::int64_t kTime = 1'765'588'893'560;  // 2025-12-13T01:21:33.560Z

// A timestamp as the last frame of a file belongs to no frame: the next
// file's first frame has no time.
TEST(LoadCaptureBatch, TimestampEndingAFileStaysInIt) {
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 0});
  std::string first;
  // Both timestamps use the same clock value in milliseconds; the second one, kTime + 1, is the
  // last thing in a.kss.
  AppendKissTimestamp(kTime, first);
  first += KissFrame(capture.frames[0]);
  AppendKissTimestamp(kTime + 1, first);
  TempDir dir;
  TelemetrySession session;
  RecordingListener listener;
  session.LoadCaptureBatch(CaptureKind::kKiss,
                           {dir.Write("a.kss", first), dir.Write("b.kss", KissFrame(capture.frames[1]))}, listener);
  // b.kss's frame does not inherit the timestamp that ended a.kss.
  EXPECT_EQ(fixtures::ReceptionTimes(session.Store()), (std::vector<std::int64_t>{kTime, kUnknownTime}));
}

// A load resets the store: a hex-text capture loaded after a timestamped one
// shows none of the earlier times.
TEST(LoadCaptureBatch, HexTextAfterATimestampedLoadHasNoTimes) {
  const GeneratedCapture kiss = GenerateCapture({.housekeeping_frames = 3, .experiments_per_housekeeping = 1});
  const GeneratedCapture text =
      GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 2, .experiments_per_housekeeping = 1});
  std::string timestamped;
  for (const auto& frame : kiss.frames) {
    // Every frame carries the same timestamp, and the three records each have one time.
    AppendKissTimestamp(kTime, timestamped);
    timestamped += KissFrame(frame);
  }
  TempDir dir;
  TelemetrySession session;
  RecordingListener listener;
  session.LoadCaptureBatch(CaptureKind::kKiss, {dir.Write("timed.kss", timestamped)}, listener);
  ASSERT_EQ(fixtures::ReceptionTimes(session.Store()), std::vector<std::int64_t>(3, kTime));
  // The store is cleared before the hex-text load, so nothing of the KISS load remains.
  session.Store().ResetRecordStore();
  session.LoadCaptureBatch(CaptureKind::kHexText, {dir.Write("pass.txt", text.file_bytes)}, listener);
  // Hex text carries no times, so both records have kUnknownTime.
  EXPECT_EQ(fixtures::ReceptionTimes(session.Store()), std::vector<std::int64_t>(2, kUnknownTime));
}

}  // namespace
}  // namespace zk5
