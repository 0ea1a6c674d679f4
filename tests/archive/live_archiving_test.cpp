/*
 * Checks that live archiving keeps frames in memory while a second SQLite connection holds the
 * write lock. Once the lock is released, those frames are written together with the next frame
 * added.
 */
#include "archive/live_archiving.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

// Frames that arrive while an import holds the archive wait in memory and
// go with the next frame that finds it free; none is lost or doubled.
TEST(LiveArchiving, FramesWaitWhileTheArchiveIsLocked) {
  fixtures::TempDir dir;
  const std::string path = dir.PathOf("station.zk5");
  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(path, error);
  ASSERT_TRUE(archive) << ArchiveErrorText(error);
  LiveArchiving archiving(*archive, "DK0XY", "live run");
  const std::vector<std::vector<std::uint8_t>> frames = GenerateCapture({.housekeeping_frames = 3}).frames;
  const std::int64_t start = *UtcMilliseconds(2026, 12, 13, 1, 0, 0);

  EXPECT_FALSE(archiving.Add(frames[0], start));
  sqlite3* import = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &import), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so the two Adds below meet a locked archive
  // and their frames wait.
  ASSERT_EQ(sqlite3_exec(import, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(archiving.Add(frames[1], start + 1000).problem, ArchiveProblem::kLocked);
  // A frame without a time waits like any other and later shows up in without_time.
  EXPECT_EQ(archiving.Add(frames[2], kUnknownTime).problem, ArchiveProblem::kLocked);
  EXPECT_EQ(archiving.Waiting(), 2u);
  sqlite3_exec(import, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(import);

  EXPECT_FALSE(archiving.Add(frames[3], start + 3000));
  EXPECT_EQ(archiving.Waiting(), 0u);
  EXPECT_EQ(archiving.Counts().added, 4);
  EXPECT_EQ(archiving.Counts().without_time, 1);
  std::vector<Pass> passes;
  ASSERT_FALSE(archive->Passes(passes));
  // The three timed frames form one pass, and the untimed frame lies alone in a second pass that
  // carries the run's name.
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].frames, 3);
  EXPECT_EQ(passes[1].capture_name, "live run");
  EXPECT_EQ(passes[1].frames, 1);
}

}  // namespace
}  // namespace zk5
