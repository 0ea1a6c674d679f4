#include "ui/frame_log.h"

#include "input/kiss_reader.h"

namespace zk5 {

void FrameLog::Add(int count, std::span<const std::uint8_t> ax25) {
  lengths_.push_back(count);
  AppendFrameLogLine(ax25, text_);
  text_ += "\r\n";
  if (text_.size() > kMaxTextBytes) {
    // Drop the older half, at a line start, so trimming stays rare.
    const std::size_t cut = text_.find("\r\n", text_.size() / 2);
    text_.erase(0, cut == std::string::npos ? text_.size() : cut + 2);
  }
}

void FrameLog::Clear() {
  text_.clear();
  lengths_.clear();
}

}  // namespace zk5
