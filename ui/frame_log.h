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
// The log keeps the most recent lines, at most about kMaxTextBytes of them:
// three characters per byte would otherwise make it the largest thing the
// program holds, larger than the records themselves.
class FrameLog {
 public:
  static constexpr std::size_t kMaxTextBytes = 4 << 20;

  void Add(int count, std::span<const std::uint8_t> ax25);
  void Clear();

  const std::string& Text() const { return text_; }
  const std::vector<int>& Lengths() const { return lengths_; }

 private:
  std::string text_;
  std::vector<int> lengths_;
};

}  // namespace zk5
