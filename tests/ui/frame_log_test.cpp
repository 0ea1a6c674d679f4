/*
 * Tests FrameLog, which keeps the length passed to each Add and writes each frame as one text line
 * of upper-case hex bytes, each followed by a space, ending in CRLF. Once the text would pass
 * kMaxTextBytes, only the newest whole lines are kept, but every length stays; Clear empties both.
 */
#include "ui/frame_log.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk5 {
namespace {

TEST(FrameLog, KeepsEveryLengthAndTheMostRecentLines) {
  FrameLog log;
  std::vector<std::uint8_t> frame(122);
  constexpr int kFrames = 40000;  // about 14 MiB of log text
  for (int i = 0; i < kFrames; ++i) {
    // Only the first byte changes, so the last line shows which frame came last.
    frame[0] = static_cast<std::uint8_t>(i);
    log.Add(124, frame);
  }
  EXPECT_EQ(log.Lengths().size(), static_cast<std::size_t>(kFrames));
  EXPECT_LE(log.Text().size(), FrameLog::kMaxTextBytes);
  EXPECT_GT(log.Text().size(), FrameLog::kMaxTextBytes / 2);
  // Each byte takes three characters and each line ends with two: 122 * 3 + 2 = 368.
  constexpr std::size_t kLine = 3 * 122 + 2;
  EXPECT_EQ(log.Text().size() % kLine, 0u);                           // whole lines only
  EXPECT_EQ(log.Text().substr(log.Text().size() - kLine, 3), "3F ");  // the last frame: (40000 - 1) mod 256 = 0x3F
  log.Clear();
  EXPECT_TRUE(log.Text().empty());
  EXPECT_TRUE(log.Lengths().empty());
}

TEST(FrameLog, WritesOneLineOfUpperCaseBytesPerFrame) {
  FrameLog log;
  log.Add(3, std::vector<std::uint8_t>{0x01, 0xAB});
  log.Add(2, std::vector<std::uint8_t>{0xFF});
  EXPECT_EQ(log.Text(), "01 AB \r\nFF \r\n");
  // The lengths are the numbers given to Add, not the frames' sizes.
  EXPECT_EQ(log.Lengths(), (std::vector<int>{3, 2}));
}

}  // namespace
}  // namespace zk5
