#include "export/frame_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::TempDir;
using peers::SmallTmpfs;
using namespace std::chrono_literals;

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
  reopened.WaitForWriter();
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

// Frames numbered from `first` on, each line about `hex_digits` bytes long.
std::vector<QueuedFrame> NumberedFrames(int first, int end, std::size_t hex_digits = 6) {
  std::vector<QueuedFrame> frames;
  for (int i = first; i < end; ++i) frames.push_back({i, std::string(hex_digits, "0123456789ABCDEF"[i % 16])});
  return frames;
}

void AppendAll(FrameQueue& queue, const std::vector<QueuedFrame>& frames) {
  for (const QueuedFrame& frame : frames) queue.Append(frame);
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 4000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

// The frames a queue on the folder would send if the program were killed
// now: its files as they are, opened by a queue of their own.
std::vector<QueuedFrame> FramesAfterAKill(const std::string& folder, const TempDir& dir) {
  static int kills = 0;
  const std::string copy = dir.PathOf("killed-" + std::to_string(++kills));
  std::filesystem::create_directories(copy);
  for (const char* name : {"frames", "sent"}) {
    std::error_code error;
    std::filesystem::copy_file(folder + "/" + name, copy + "/" + name, error);
  }
  FrameQueue queue(copy);
  return Contents(queue);
}

std::vector<QueuedFrame> Slice(const std::vector<QueuedFrame>& frames, std::size_t begin, std::size_t end) {
  return {frames.begin() + static_cast<std::ptrdiff_t>(begin), frames.begin() + static_cast<std::ptrdiff_t>(end)};
}

// The file a descriptor of this process has open.
std::string PathOf(int descriptor) {
  char target[4096] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  return ::readlink(link.c_str(), target, sizeof target - 1) > 0 ? target : "";
}

// A full disk: the frames wait in memory, whole lines that fitted stay on
// disk, frames the server takes from memory are never written, and the rest
// are stored in order once there is room again.
TEST(FrameQueue, AFullDiskKeepsFramesInMemoryUntilThereIsRoomAgain) {
  TempDir dir;
  SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  const std::string folder = dir.PathOf("disk/queue");
  const std::vector<QueuedFrame> frames = NumberedFrames(0, 12, 1000);  // lines of about 1 KB
  FrameQueue queue(folder, {.retry_interval = 10ms});
  disk.Fill(4096);
  AppendAll(queue, Slice(frames, 0, 8));
  queue.WaitForWriter();
  EXPECT_EQ(queue.WriteError(), "No space left on device");
  EXPECT_EQ(queue.NotStored(), 4u) << "the four lines that fitted are stored";
  EXPECT_EQ(FramesAfterAKill(folder, dir), Slice(frames, 0, 4));
  EXPECT_EQ(queue.Size(), 8u);

  for (int taken = 0; taken < 6; ++taken) queue.DropFront();  // four from the disk, two from memory
  AppendAll(queue, Slice(frames, 8, 12));
  disk.Free();
  ASSERT_TRUE(WaitUntil([&] { return queue.NotStored() == 0; })) << queue.WriteError();
  EXPECT_EQ(queue.WriteError(), "");
  EXPECT_EQ(FramesAfterAKill(folder, dir), Slice(frames, 6, 12));
  EXPECT_EQ(queue.Finish(), 0u);
}

// While the count cannot be set back to 0 after `frames` was emptied, a new
// frame waits in memory: a line appended meanwhile would count as sent.
TEST(FrameQueue, TheCountNeverClaimsALineOfANewFrame) {
  TempDir dir;
  const std::string folder = dir.PathOf("queue");
  std::atomic<bool> count_fails = false;
  const auto write = [&](int descriptor, const void* bytes, std::size_t count) -> ssize_t {
    if (count_fails && PathOf(descriptor).ends_with("/sent.new")) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(descriptor, bytes, count);
  };
  FrameQueue queue(folder, {.retry_interval = 10ms, .write = write});
  const std::vector<QueuedFrame> frames = NumberedFrames(0, 3);
  AppendAll(queue, Slice(frames, 0, 2));
  queue.WaitForWriter();
  queue.DropFront();
  queue.WaitForWriter();  // `sent` says 1
  count_fails = true;
  queue.DropFront();
  queue.Append(frames[2]);
  queue.WaitForWriter();
  EXPECT_EQ(queue.WriteError(), "No space left on device");
  EXPECT_EQ(queue.NotStored(), 1u);
  EXPECT_EQ(FramesAfterAKill(folder, dir), std::vector<QueuedFrame>{});

  count_fails = false;
  ASSERT_TRUE(WaitUntil([&] { return queue.NotStored() == 0; })) << queue.WriteError();
  EXPECT_EQ(FramesAfterAKill(folder, dir), Slice(frames, 2, 3));
}

// Every write is first interrupted by a signal, then takes at most 5 bytes.
TEST(FrameQueue, InterruptedAndShortWritesGoOnWhereTheyStopped) {
  TempDir dir;
  const std::string folder = dir.PathOf("queue");
  int calls = 0;
  const auto write = [&](int descriptor, const void* bytes, std::size_t count) -> ssize_t {
    if (++calls % 2 == 1) {
      errno = EINTR;
      return -1;
    }
    return ::write(descriptor, bytes, std::min<std::size_t>(count, 5));
  };
  const std::vector<QueuedFrame> frames = NumberedFrames(0, 4, 40);
  {
    FrameQueue queue(folder, {.write = write});
    AppendAll(queue, frames);
    queue.WaitForWriter();
    queue.DropFront();
    EXPECT_EQ(queue.Finish(), 0u);
    EXPECT_EQ(queue.WriteError(), "");
  }
  FrameQueue reopened(folder);
  EXPECT_EQ(Contents(reopened), Slice(frames, 1, 4));
}

// The server takes a frame while its line is being written: the line counts
// as sent.
TEST(FrameQueue, AFrameTakenWhileItIsWrittenCountsAsSent) {
  TempDir dir;
  const std::string folder = dir.PathOf("queue");
  std::atomic<int> stage = 0;  // 1: the writer is in its first write of frames, 2: it may go on
  const auto write = [&](int descriptor, const void* bytes, std::size_t count) -> ssize_t {
    if (PathOf(descriptor).ends_with("/frames") && stage == 0) {
      stage = 1;
      while (stage != 2) std::this_thread::sleep_for(1ms);
    }
    return ::write(descriptor, bytes, count);
  };
  FrameQueue queue(folder, {.write = write});
  const std::vector<QueuedFrame> frames = NumberedFrames(0, 2);
  queue.Append(frames[0]);
  ASSERT_TRUE(WaitUntil([&] { return stage == 1; }));
  queue.Append(frames[1]);
  queue.DropFront();
  stage = 2;
  queue.WaitForWriter();
  EXPECT_EQ(queue.NotStored(), 0u);
  EXPECT_EQ(FramesAfterAKill(folder, dir), Slice(frames, 1, 2));
}

// The server takes frames while the writer writes them: the file and its
// count end up holding exactly the frames not taken, in order.
TEST(FrameQueue, FramesTakenWhileTheyAreWrittenLeaveTheRestInOrder) {
  TempDir dir;
  const std::string folder = dir.PathOf("queue");
  std::deque<QueuedFrame> expected;
  {
    FrameQueue queue(folder);
    for (const QueuedFrame& frame : NumberedFrames(0, 3000)) {
      queue.Append(frame);
      expected.push_back(frame);
      // After every third frame the server takes two, after every 500th all.
      const std::int64_t n = frame.received_ms;
      const std::size_t taken =
          n % 500 == 499 ? expected.size() : std::min<std::size_t>(n % 3 == 2 ? 2 : 0, expected.size());
      for (std::size_t t = 0; t < taken; ++t) {
        queue.DropFront();
        expected.pop_front();
      }
    }
    EXPECT_EQ(queue.Finish(), 0u);
  }
  FrameQueue reopened(folder);
  EXPECT_EQ(Contents(reopened), std::vector<QueuedFrame>(expected.begin(), expected.end()));
}

TEST(UpperHex, TwoUpperCaseDigitsAByte) {
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xA8, 0xFF};
  EXPECT_EQ(UpperHex(bytes, 4), "000AA8FF");
  EXPECT_EQ(UpperHex(bytes, 0), "");
}

}  // namespace
}  // namespace zk5
