/*
 * Stores logged frames as raw bytes with their end offsets, and formats hex text only in Text. Add
 * trims the older half of the frames while the text they would make exceeds kMaxTextBytes. The
 * length list is not trimmed with them.
 */
#include "ui/frame_log.h"

#include <array>
#include <cstring>

namespace zk5 {
namespace {

// "00 " to "FF ", one entry per byte value.
constexpr std::array<std::array<char, 3>, 256> kLogPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 3>, 256> pairs{};
  for (int byte = 0; byte < 256; ++byte)
    pairs[static_cast<std::size_t>(byte)] = {kDigits[byte >> 4], kDigits[byte & 0x0F], ' '};
  return pairs;
}();

}  // namespace

void AppendFrameLogLine(std::span<const std::uint8_t> ax25, std::string& out) {
  std::size_t at = out.size();
  // One resize, then three characters per byte written in place: a 4-byte frame appends 12
  // characters.
  out.resize(at + 3 * ax25.size());
  for (const std::uint8_t byte : ax25) {
    std::memcpy(out.data() + at, kLogPairs[byte].data(), 3);
    at += 3;
  }
}

void FrameLog::Add(int count, std::span<const std::uint8_t> ax25) {
  lengths_.push_back(count);
  bytes_.insert(bytes_.end(), ax25.begin(), ax25.end());
  frame_ends_.push_back(bytes_.size());
  while (TextSize() > kMaxTextBytes) DropOlderHalf();
}

// Dropping half the frames at a time keeps trimming rare.
void FrameLog::DropOlderHalf() {
  // Rounds up, so 5 frames drop 3, and a lone oversized frame is dropped too, leaving an empty
  // log.
  const std::size_t dropped_frames = (frame_ends_.size() + 1) / 2;
  const std::size_t dropped_bytes = frame_ends_[dropped_frames - 1];
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(dropped_bytes));
  frame_ends_.erase(frame_ends_.begin(), frame_ends_.begin() + static_cast<std::ptrdiff_t>(dropped_frames));
  // Offsets are rebased so they index the shortened byte array.
  for (std::size_t& end : frame_ends_) end -= dropped_bytes;
}

std::string FrameLog::Text() const {
  std::string text;
  text.reserve(TextSize());
  std::size_t start = 0;
  for (const std::size_t end : frame_ends_) {
    AppendFrameLogLine(std::span(bytes_).subspan(start, end - start), text);
    // These two characters per frame are what TextSize counts beyond the bytes.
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
