#include "archive/capture_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

TEST(AddCapturesToArchive, SaysWhyTheArchiveTookNothing) {
  TempDir dir;
  const std::string not_archive = dir.Write("notes.zk5", "not a database at all, just some words in a file\n");
  const CapturesAdded added = AddCapturesToArchive(
      not_archive, "", {{CaptureKind::kKiss, {dir.Write("p.kss", GenerateCapture({}).file_bytes)}}}, 1000);
  EXPECT_EQ(added.counts.added, 0);
  EXPECT_EQ(added.problem.rfind("the archive " + not_archive + " ", 0), 0u) << added.problem;
  EXPECT_NE(added.problem.find("nothing of the load added"), std::string::npos) << added.problem;
}

// A capture read from a pipe gave its bytes to the load: adding it to the
// archive would wait for bytes that never come. It is left out, and the
// files after it go in.
TEST(AddCapturesToArchive, LeavesOutAPipeTheLoadReadAndAddsTheFilesAfterIt) {
  TempDir dir;
  const std::string pipe = dir.PathOf("capture.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string file = dir.Write("pass.kss", GenerateCapture({.housekeeping_frames = 3}).file_bytes);
  auto adding = std::async(std::launch::async, [&] {
    return AddCapturesToArchive(dir.PathOf("station.zk5"), "", {{CaptureKind::kKiss, {pipe, file}}}, 1000);
  });
  if (adding.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the archive waits for the pipe";
    ::close(::open(pipe.c_str(), O_WRONLY));  // lets it go
  }
  const CapturesAdded added = adding.get();
  EXPECT_EQ(added.problem, "");
  EXPECT_EQ(added.counts.added, 6);
}

}  // namespace
}  // namespace zk5
