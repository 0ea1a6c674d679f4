#include "export/frame_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

std::vector<QueuedFrame> Contents(FrameQueue& queue) {
  std::vector<QueuedFrame> frames;
  while (!queue.Empty()) {
    frames.push_back(queue.Front());
    queue.DropFront();
  }
  return frames;
}

const std::vector<QueuedFrame> kFrames{{1000, "A8AA"}, {2000, "0102FF"}, {-5, "00"}};

TEST(FrameQueue, FramesNotSentSurviveARestartInOrder) {
  TempDir dir;
  const std::string folder = dir.PathOf("queue");
  {
    FrameQueue queue(folder);
    ASSERT_TRUE(queue.IsPersistent());
    for (const QueuedFrame& frame : kFrames) queue.Append(frame);
    queue.DropFront();
  }
  FrameQueue reopened(folder);
  EXPECT_EQ(reopened.Size(), 2u);
  reopened.Append({3000, "BEEF"});
  EXPECT_EQ(Contents(reopened), (std::vector<QueuedFrame>{kFrames[1], kFrames[2], {3000, "BEEF"}}));
  EXPECT_TRUE(FrameQueue(folder).Empty());
  EXPECT_EQ(std::filesystem::file_size(folder + "/frames"), 0u) << "a queue sent whole starts its file again";
}

TEST(FrameQueue, WhatAnInterruptedRunLeftIsReadSafely) {
  const struct {
    const char* name;
    std::string frames_file;
    std::string sent_file;
    std::vector<QueuedFrame> expected;
  } cases[] = {
      {"last line cut short", "1000 A8AA\n2000 01", "0\n", {{1000, "A8AA"}}},
      {"count beyond the lines", "", "7\n", {}},
      {"count missing", "1000 A8AA\n", "", {{1000, "A8AA"}}},
      {"count of every line", "1000 A8AA\n2000 0102FF\n", "2\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("frames", c.frames_file);
    if (!c.sent_file.empty()) dir.Write("sent", c.sent_file);
    FrameQueue(dir.PathOf("")).Append({9000, "CAFE"});
    FrameQueue reopened(dir.PathOf(""));
    std::vector<QueuedFrame> expected = c.expected;
    expected.push_back({9000, "CAFE"});
    EXPECT_EQ(Contents(reopened), expected);
  }
}

TEST(FrameQueue, AFolderThatCannotBeWrittenKeepsFramesInMemory) {
  TempDir dir;
  dir.Write("file", "not a folder");
  FrameQueue queue(dir.PathOf("file") + "/queue");
  EXPECT_FALSE(queue.IsPersistent());
  queue.Append(kFrames[0]);
  EXPECT_EQ(Contents(queue), (std::vector<QueuedFrame>{kFrames[0]}));
}

TEST(FrameQueue, TwoQueuesNeverShareAFolder) {
  TempDir dir;
  FrameQueue first(dir.PathOf("queue"));
  first.Append(kFrames[0]);
  {
    FrameQueue second(dir.PathOf("queue"));
    EXPECT_TRUE(second.InUseElsewhere());
    EXPECT_FALSE(second.IsPersistent());
    EXPECT_TRUE(second.Empty());
  }
  EXPECT_FALSE(first.InUseElsewhere());
  first.Append(kFrames[1]);
  EXPECT_EQ(Contents(first), (std::vector<QueuedFrame>{kFrames[0], kFrames[1]}));
}

TEST(UpperHex, TwoUpperCaseDigitsAByte) {
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xA8, 0xFF};
  EXPECT_EQ(UpperHex(bytes, 4), "000AA8FF");
  EXPECT_EQ(UpperHex(bytes, 0), "");
}

}  // namespace
}  // namespace zk5
