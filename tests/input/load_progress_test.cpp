#include "input/load_progress.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr std::size_t kMebibyte = 1024 * 1024;

// A batch of files: "r<size>" is a regular file of that many bytes, "pipe" a
// FIFO (of unknown size), "gone" a file that does not exist.
std::vector<std::string> Batch(const TempDir& dir, const std::vector<std::string>& files) {
  std::vector<std::string> paths;
  for (const std::string& file : files) {
    const std::string path = dir.PathOf(file + "-" + std::to_string(paths.size()));
    if (file == "pipe") {
      EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (file.starts_with("r")) {
      dir.Write(file + "-" + std::to_string(paths.size()), std::string(std::stoul(file.substr(1)), 'x'));
    }
    paths.push_back(path);
  }
  return paths;
}

TEST(LoadProgress, ShareOfTheBatchBytes) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::vector<std::size_t>> blocks;  // per file started: the blocks read from it
    std::string text;
  } cases[] = {
      {"first file read", {"r100", "r300"}, {{100}}, "25 %"},
      {"into the second file", {"r100", "r300"}, {{100}, {50, 100}}, "62 %"},
      {"every byte read", {"r100", "r300"}, {{100}, {300}}, "99 %"},
      {"a file grown since", {"r100"}, {{100, 100}}, "99 %"},
      {"nothing read yet", {"r100", "r300"}, {{}}, "0 %"},
      {"a file that is gone adds nothing", {"gone", "r100"}, {{}, {50}}, "50 %"},
      {"a pipe counts what was read from it", {"pipe", "r300"}, {{100}}, "25 %"},
      {"after a pipe", {"pipe", "r300"}, {{100}, {200}}, "75 %"},
      {"pipes alone: bytes read", {"pipe", "pipe"}, {{kMebibyte}, {kMebibyte, kMebibyte / 2}}, "2 MiB"},
      {"empty files and a pipe: bytes read", {"r0", "pipe"}, {{}, {100}}, "0 MiB"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    LoadProgress progress(Batch(dir, c.files));
    for (const std::vector<std::size_t>& file : c.blocks) {
      progress.FileStarted();
      for (const std::size_t block : file) progress.BlockRead(block);
    }
    EXPECT_EQ(progress.Text(), c.text) << c.what;
  }
}

TEST(LoadProgress, SizesAreLookedUpWhenFirstAskedFor) {
  TempDir dir;
  const std::string later = dir.PathOf("later");
  LoadProgress progress({later});
  dir.Write("later", std::string(200, 'x'));  // written after the load began, before anyone asked
  progress.FileStarted();
  progress.BlockRead(50);
  EXPECT_EQ(progress.Text(), "25 %");
  progress.BlockRead(50);
  EXPECT_EQ(progress.Text(), "50 %");
}

}  // namespace
}  // namespace zk5
