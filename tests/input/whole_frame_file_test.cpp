#include "input/whole_frame_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

const std::string kFrame("\xC0\x00\x41\x42\xDB\xDC\x43\xC0", 8);  // a data byte C0 escaped
const std::string kTimestamp("\xC0\x09\x00\x00\x01\x9B\x1E\x2F\x3A\x4D\xC0", 11);
const std::string kAppended("\xC0\x00\x51\x52\x53\xC0", 6);

// A file opened to append to keeps its whole frames only: what follows the
// FEND that ends its last frame would otherwise be closed into a frame by
// the FEND the next frame opens with.
TEST(WholeFrameFile, OpeningCutsWhatFollowsTheLastWholeFrame) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string kept;
  };
  const std::string long_tail = "\xC0\x00" + std::string(100 * 1024, 'A');  // longer than a block read
  const Case cases[] = {
      {"a new file", "", ""},
      {"whole frames", kTimestamp + kFrame, kTimestamp + kFrame},
      {"half a frame after them", kTimestamp + kFrame + kTimestamp + kFrame.substr(0, 4),
       kTimestamp + kFrame + kTimestamp},
      {"half a timestamp frame", kFrame + kTimestamp.substr(0, 6), kFrame},
      {"the next frame's FEND alone", kFrame + "\xC0", kFrame},
      {"FENDs with no frame between", kFrame + "\xC0\xC0\xC0", kFrame},
      {"a tail longer than a block", kFrame + long_tail, kFrame},
      {"FENDs across a block's edge", kFrame + std::string(70 * 1024, '\xC0'), kFrame},
      {"half of the only frame", kFrame.substr(0, 5), ""},
      {"no FEND at all", "not a capture", "not a capture"},
  };
  for (const Case& test : cases) {
    TempDir dir;
    const std::string path = test.bytes.empty() ? dir.PathOf("new.kss") : dir.Write("run.kss", test.bytes);
    {
      WholeFrameFile file(path);
      ASSERT_TRUE(file.IsOpen()) << test.what;
      EXPECT_EQ(FileBytes(path), test.kept) << test.what;
      EXPECT_FALSE(file.Append(kAppended)) << test.what;
    }
    EXPECT_EQ(FileBytes(path), test.kept + kAppended) << test.what;
  }
}

TEST(WholeFrameFile, FailedAppendIsCutBackToTheFramesBefore) {
  TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  WholeFrameFile file(disk.PathOf("run.kss"));
  ASSERT_TRUE(file.IsOpen());
  ASSERT_FALSE(file.Append(kFrame));
  std::string too_much;
  while (too_much.size() < 100 * 1024) too_much += kTimestamp + kFrame;
  EXPECT_EQ(file.Append(too_much), std::errc::no_space_on_device);
  EXPECT_EQ(FileBytes(disk.PathOf("run.kss")), kFrame);

  ASSERT_TRUE(disk.Resize(256 * 1024));
  EXPECT_FALSE(file.Append(too_much));
  EXPECT_EQ(FileBytes(disk.PathOf("run.kss")), kFrame + too_much);
}

}  // namespace
}  // namespace zk5
