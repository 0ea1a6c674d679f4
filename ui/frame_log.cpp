#include "ui/frame_log.h"

#include "input/kiss_reader.h"

namespace zk5 {

void FrameLog::Add(int count, std::span<const std::uint8_t> ax25) {
  lengths_.push_back(count);
  text_ += FrameLogLine(ax25);
  text_ += "\r\n";
}

void FrameLog::Clear() {
  text_.clear();
  lengths_.clear();
}

}  // namespace zk5
