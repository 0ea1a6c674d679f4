#include "export/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string kEarlier = "an earlier file\n";

// The target changes only when everything has been written and committed;
// until then, and after a discard, the earlier file stays as it was.
TEST(OutputFile, TheTargetIsReplacedWholeOnlyOnCommit) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "committed" : "discarded");
    fixtures::TempDir dir;
    const std::string path = dir.Write("out.txt", kEarlier);
    OutputFile output(path);
    ASSERT_TRUE(output.IsOpen());
    output.Write("first ");
    output.Write("second\n");
    EXPECT_EQ(ReadWhole(path), kEarlier);
    if (commit) {
      EXPECT_TRUE(output.Commit());
    } else {
      output.Discard();
    }
    EXPECT_EQ(ReadWhole(path), commit ? "first second\n" : kEarlier);
    EXPECT_EQ(output.Error(), "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
  }
}

// A named pipe given as the output (a pipeline's reader on the other end)
// is written into and stays a pipe; replacing it with a plain file would
// leave the reader with nothing and the next writer writing into a file.
TEST(OutputFile, ANamedPipeIsWrittenIntoAndStaysAPipe) {
  fixtures::TempDir dir;
  const std::string path = dir.PathOf("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);  // the pipeline's reader, there first
  ASSERT_GE(reader, 0);
  OutputFile output(path);
  ASSERT_TRUE(output.IsOpen());
  output.Write("through the pipe\n");
  EXPECT_TRUE(output.Commit()) << output.Error();
  char received[64] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 17);
  ::close(reader);
  EXPECT_STREQ(received, "through the pipe\n");
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"pipe"});
}

TEST(OutputFile, AFolderThatDoesNotExistIsSaidWithTheReason) {
  fixtures::TempDir dir;
  OutputFile output(dir.PathOf("no-such-folder/out.txt"));
  EXPECT_FALSE(output.IsOpen());
  output.Write("text");
  EXPECT_FALSE(output.Commit());
  EXPECT_EQ(output.Error(), "No such file or directory");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// The disk fills up part way: the failure is said as the write's, the
// earlier file stays and the temporary file goes.
TEST(OutputFile, AFullDiskKeepsTheEarlierFileAndLeavesNoOther) {
  fixtures::TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  std::ofstream(disk.PathOf("out.txt")) << kEarlier;
  OutputFile output(disk.PathOf("out.txt"));
  ASSERT_TRUE(output.IsOpen());
  const std::string block(16 * 1024, 'x');
  for (int i = 0; i < 16; ++i) output.Write(block);
  EXPECT_FALSE(output.Commit());
  EXPECT_EQ(output.Error(), "No space left on device");
  EXPECT_EQ(ReadWhole(disk.PathOf("out.txt")), kEarlier);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.PathOf("disk")))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace zk5
