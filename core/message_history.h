#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace zk5 {

// A status message and the moment it was shown, in milliseconds since 1970 (UTC).
struct TimedMessage {
  std::int64_t shown_ms = 0;
  std::string text;
};

// The status messages of a session, oldest first. It keeps the newest
// `capacity` messages and drops the oldest beyond them. A message that
// repeats the one before it is the same message shown again (a status line
// restored after a progress display) and is not kept twice.
class MessageHistory {
 public:
  static constexpr std::size_t kDefaultCapacity = 1000;

  explicit MessageHistory(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  void Add(std::int64_t shown_ms, std::string text);
  const std::deque<TimedMessage>& Messages() const { return messages_; }
  // One line a message, oldest first: "2026-12-13 07:19:14.250Z  text".
  std::string Text() const;

 private:
  std::size_t capacity_;
  std::deque<TimedMessage> messages_;
};

}  // namespace zk5
