/*
 * Tests MessageHistory, which keeps timestamped texts oldest first and renders each as its UTC
 * time to the millisecond with a Z suffix, two spaces and the text. A bounded history drops its
 * oldest messages. An empty text is skipped, and so is a text equal to the newest message.
 */
#include "core/message_history.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

constexpr std::int64_t kMorning = 1'797'146'354'250;  // 2026-12-13 07:19:14.250 UTC

TEST(MessageHistory, ListsMessagesOldestFirstWithTheirUtcTimes) {
  MessageHistory history;
  history.Add(kMorning, "limits.ini ignored line 3: bounds out of order");
  history.Add(kMorning + 61'000, "/home/ann/pass.kss");
  EXPECT_EQ(history.Text(),
            "2026-12-13 07:19:14.250Z  limits.ini ignored line 3: bounds out of order\n"
            "2026-12-13 07:20:15.250Z  /home/ann/pass.kss\n");
}

TEST(MessageHistory, KeepsTheNewestWhenFullAndSkipsRepeatsAndEmptyTexts) {
  MessageHistory history(3);
  for (const char* text : {"a", "b", "b", "", "c", "d"}) history.Add(kMorning, text);
  // Of a, b, b, "", c and d, only a, b, c and d are kept, and with room for three, a is dropped.
  ASSERT_EQ(history.Messages().size(), 3U);
  EXPECT_EQ(history.Messages().front().text, "b");
  EXPECT_EQ(history.Messages().back().text, "d");
  history.Add(kMorning, "c");  // the same text again, after another one, is a new message
  EXPECT_EQ(history.Messages().back().text, "c");
}

}  // namespace
}  // namespace zk5
