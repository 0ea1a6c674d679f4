/*
 * Keeps a capped, oldest-first list of shown status messages, skipping empty text and immediate
 * repeats, and renders them as timestamped lines.
 */
#include "core/message_history.h"

#include "core/reception_time.h"

namespace zk5 {

void MessageHistory::Add(std::int64_t shown_ms, std::string text) {
  if (text.empty() || capacity_ == 0) return;
  if (!messages_.empty() && messages_.back().text == text) return;
  // Capacity is above zero here, so dropping the oldest first keeps the size at most capacity_.
  if (messages_.size() == capacity_) messages_.pop_front();
  messages_.push_back({shown_ms, std::move(text)});
}

std::string MessageHistory::Text() const {
  std::string text;
  for (const TimedMessage& message : messages_) {
    text += FormatUtcTime(message.shown_ms, ' ') + "  " + message.text + "\n";
  }
  return text;
}

}  // namespace zk5
