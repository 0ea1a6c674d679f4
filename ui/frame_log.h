#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zk5 {

// The window's record of the KISS frames accepted by the current load: the
// frame log (one line of hexadecimal bytes per frame, as a hex-text capture
// would hold it) and the frame-length list (each frame's KISS count).
//
// The frames' bytes are kept as they came and turned into text only when the
// log is asked for, a third of the size and no formatting work during a load.
// The log keeps the most recent frames, at most kMaxTextBytes of text: three
// characters per byte would otherwise make it the largest thing the program
// holds, larger than the records themselves.
// Appends a frame-log line: each byte as two upper-case hexadecimal digits
// and a blank.
void AppendFrameLogLine(std::span<const std::uint8_t> ax25, std::string& out);

class FrameLog {
 public:
  static constexpr std::size_t kMaxTextBytes = 4 << 20;

  void Add(int count, std::span<const std::uint8_t> ax25);
  void Clear();

  std::string Text() const;
  const std::vector<int>& Lengths() const { return lengths_; }

 private:
  std::size_t TextSize() const { return 3 * bytes_.size() + 2 * frame_ends_.size(); }
  void DropOlderHalf();

  std::vector<std::uint8_t> bytes_;      // the logged frames' bytes, one after another
  std::vector<std::size_t> frame_ends_;  // where each logged frame ends in bytes_
  std::vector<int> lengths_;
};

}  // namespace zk5
