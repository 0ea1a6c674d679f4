#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace zk5 {

// Cuts a stream of text blocks into lines. A line ends at CR LF, at CR or at
// LF; the end is not part of the line. A CR LF split across two blocks is one
// line end. Text after the last line end is a last line; nothing after it is
// not a line at all.
class LineSplitter {
 public:
  template <class OnLine>
  void Feed(std::string_view block, OnLine&& on_line) {
    std::size_t i = 0;
    if (after_cr_ && !block.empty() && block[0] == '\n') i = 1;
    after_cr_ = false;
    while (i < block.size()) {
      const std::size_t end = FindLineEnd(block, i);
      if (end == std::string_view::npos) {
        partial_.append(block.substr(i));
        return;
      }
      EmitLine(block.substr(i, end - i), on_line);
      i = end + 1;
      if (block[end] == '\r') {
        if (i == block.size()) {
          after_cr_ = true;
        } else if (block[i] == '\n') {
          ++i;
        }
      }
    }
  }

  template <class OnLine>
  void Finish(OnLine&& on_line) {
    if (!partial_.empty()) EmitLine({}, on_line);
    after_cr_ = false;
  }

 private:
  // The first CR or LF at or after `from`, with two vectorised scans.
  static std::size_t FindLineEnd(std::string_view block, std::size_t from) {
    const char* start = block.data() + from;
    const std::size_t length = block.size() - from;
    const void* cr = std::memchr(start, '\r', length);
    const std::size_t before_cr = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : length;
    const void* lf = std::memchr(start, '\n', before_cr);
    if (lf) return from + static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    return cr ? from + before_cr : std::string_view::npos;
  }

  template <class OnLine>
  void EmitLine(std::string_view tail, OnLine& on_line) {
    if (partial_.empty()) {
      on_line(tail);
      return;
    }
    partial_.append(tail);
    on_line(std::string_view(partial_));
    partial_.clear();
  }

  std::string partial_;  // the start of a line that began in an earlier block
  bool after_cr_ = false;
};

}  // namespace zk5
