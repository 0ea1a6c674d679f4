#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace zk5 {

// Cuts a stream of text blocks into lines. A line ends at CR LF, at CR or at
// LF; the end is not part of the line. A CR LF split across two blocks is one
// line end. Text after the last line end is a last line; nothing after it is
// not a line at all.
//
// A line is handed on as on_line(text, cut). So that no file can make a line
// take unbounded memory, a line whose text after its leading blanks is longer
// than kMaxLineBytes is handed on as its first kMaxLineBytes after those
// blanks, with `cut` telling whether anything but blanks was left out.
class LineSplitter {
 public:
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  template <class OnLine>
  void Feed(std::string_view block, OnLine&& on_line) {
    std::size_t i = 0;
    if (after_cr_ && !block.empty() && block[0] == '\n') i = 1;
    after_cr_ = false;
    while (i < block.size()) {
      const std::size_t end = FindLineEnd(block, i);
      if (end == std::string_view::npos) {
        Append(block.substr(i));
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
    if (!partial_.empty() || cut_) EmitLine({}, on_line);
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

  static std::string_view WithoutLeadingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
  }

  static bool HasNonBlank(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

  // Adds to the line in progress, which holds no leading blanks and never
  // grows beyond kMaxLineBytes.
  void Append(std::string_view piece) {
    if (partial_.empty()) piece = WithoutLeadingBlanks(piece);
    const std::size_t room = kMaxLineBytes - partial_.size();
    if (piece.size() > room) {
      cut_ = cut_ || HasNonBlank(piece.substr(room));
      piece = piece.substr(0, room);
    }
    partial_.append(piece);
  }

  template <class OnLine>
  void EmitLine(std::string_view tail, OnLine& on_line) {
    if (partial_.empty() && !cut_) {
      if (tail.size() > kMaxLineBytes) tail = WithoutLeadingBlanks(tail);
      if (tail.size() <= kMaxLineBytes) {
        on_line(tail, false);
        return;
      }
    }
    Append(tail);
    on_line(std::string_view(partial_), cut_);
    partial_.clear();
    cut_ = false;
  }

  std::string partial_;  // the start of a line that began in an earlier block
  bool cut_ = false;     // non-blank text of the line in progress was left out
  bool after_cr_ = false;
};

}  // namespace zk5
