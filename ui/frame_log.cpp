#include "ui/frame_log.h"

#include "input/kiss_reader.h"

namespace zk5 {

void FrameLog::Add(int count, std::span<const std::uint8_t> ax25) {
  lengths_.push_back(count);
  bytes_.insert(bytes_.end(), ax25.begin(), ax25.end());
  frame_ends_.push_back(bytes_.size());
  while (TextSize() > kMaxTextBytes) DropOlderHalf();
}

// Dropping half the frames at a time keeps trimming rare.
void FrameLog::DropOlderHalf() {
  const std::size_t dropped_frames = (frame_ends_.size() + 1) / 2;
  const std::size_t dropped_bytes = frame_ends_[dropped_frames - 1];
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dropped_bytes));
  frame_ends_.erase(frame_ends_.begin(), frame_ends_.begin() + static_cast<std::ptrdiff_t>(dropped_frames));
  for (std::size_t& end : frame_ends_) end -= dropped_bytes;
}

std::string FrameLog::Text() const {
  std::string text;
  text.reserve(TextSize());
  std::size_t start = 0;
  for (const std::size_t end : frame_ends_) {
    AppendFrameLogLine(std::span(bytes_).subspan(start, end - start), text);
    text += "\r\n";
    start = end;
  }
  return text;
}

void FrameLog::Clear() {
  bytes_.clear();
  frame_ends_.clear();
  lengths_.clear();
}

}  // namespace zk5
