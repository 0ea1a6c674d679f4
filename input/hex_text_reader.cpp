/*
 * Turns hex-text lines into frame bytes and hands them to the frame decoders. HexTextStream feeds
 * blocks through a LineSplitter. Each line is trimmed, stripped of the logger prefix into a
 * scratch string and read group by group, and the line's length picks the housekeeping or the
 * experiment decoder. The listener passes its pending events after every line, including lines
 * that hold no byte.
 */
#include "input/hex_text_reader.h"

#include <algorithm>
#include <array>

#include "input/capture_file.h"
#include "input/parse_hex_number.h"
#include "input/text_blanks.h"

namespace zk5 {
namespace {

constexpr std::size_t kHousekeepingLineLength = 3 * kHousekeepingFrameBytes - 1;

// The text with every occurrence of the logger prefix removed, left to right.
std::string_view WithoutLoggerPrefix(std::string_view text, std::string& scratch) {
  // When the prefix is absent, the text itself is returned. Otherwise the result points into
  // `scratch`, which must outlive its use and is overwritten by the next call.
  std::size_t found = text.find(kLoggerPrefix);
  if (found == std::string_view::npos) return text;
  scratch.clear();
  std::size_t from = 0;
  do {
    scratch.append(text.substr(from, found - from));
    from = found + kLoggerPrefix.size();
    found = text.find(kLoggerPrefix, from);
  } while (found != std::string_view::npos);
  scratch.append(text.substr(from));
  return scratch;
}

// The value of a two-character group. Nearly every group is two hexadecimal
// digits, read here straight from a table; anything else takes the general
// rules of ParseHexNumber.
constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<std::int8_t>(10 + d);
    values['A' + d] = static_cast<std::int8_t>(10 + d);
  }
  return values;
}();

std::uint8_t GroupValue(const char* group) {
  const int high = kHexDigitValues[static_cast<unsigned char>(group[0])];
  const int low = kHexDigitValues[static_cast<unsigned char>(group[1])];
  // -1 has the sign bit set, so the OR is non-negative only when both characters are digits. Any
  // other pair goes to ParseHexNumber.
  if ((high | low) >= 0) return static_cast<std::uint8_t>(high * 16 + low);
  return static_cast<std::uint8_t>(ParseHexNumber({group, 2}));
}

}  // namespace

std::optional<FrameKind> ParseHexTextLine(std::string_view line, FrameBytes& frame, std::string& scratch) {
  line = WithoutLoggerPrefix(TrimBlanks(line), scratch);
  // Three characters per byte, less the missing separator after the last: "A8 98" (5) gives 2
  // groups, a trailing lone digit as in "A8 9" (4) gives 1, and 365 characters give 122.
  const std::size_t groups = (line.size() + 1) / 3;
  if (groups == 0) return std::nullopt;

  frame.Clear();
  // Groups beyond the frame's positions are not read. Positions are 1-based.
  const std::size_t stored = std::min<std::size_t>(groups, FrameBytes::kPositions);
  for (std::size_t i = 0; i < stored; ++i) {
    frame.Set(static_cast<int>(i + 1), GroupValue(line.data() + 3 * i));
  }
  // The length is measured after the prefix is removed, so a prefixed housekeeping line still
  // counts as one.
  return line.size() == kHousekeepingLineLength ? FrameKind::kHousekeeping : FrameKind::kExperiment;
}

std::optional<FrameKind> ParseHexTextBytes(std::string_view line, std::string& bytes, std::string& scratch) {
  line = WithoutLoggerPrefix(TrimBlanks(line), scratch);
  const std::size_t groups = (line.size() + 1) / 3;
  if (groups == 0) return std::nullopt;
  bytes.resize(groups);
  for (std::size_t i = 0; i < groups; ++i) bytes[i] = static_cast<char>(GroupValue(line.data() + 3 * i));
  return line.size() == kHousekeepingLineLength ? FrameKind::kHousekeeping : FrameKind::kExperiment;
}

// A line cut short is far longer than a housekeeping line: it can only be an
// experiment frame.
void HexTextStream::DecodeLine(std::string_view line, bool cut) {
  if (const auto kind = ParseHexTextLine(line, frame_, scratch_)) {
    DecodeFrame(cut ? FrameKind::kExperiment : *kind, frame_, store_);
  }
  listener_.PassPendingEvents();
}

void HexTextStream::Feed(std::span<const char> block) {
  lines_.Feed({block.data(), block.size()}, [this](std::string_view line, bool cut) { DecodeLine(line, cut); });
}

void HexTextStream::Finish() {
  lines_.Finish([this](std::string_view line, bool cut) { DecodeLine(line, cut); });
}

bool ReadHexTextCapture(const std::string& path, RecordStore& store, LoadListener& listener,
                        std::vector<char>& block_buffer) {
  HexTextStream stream(store, listener);
  return ReadCaptureBlocks(
      path, listener, block_buffer, [&](std::span<const char> block) { stream.Feed(block); }, [&] { stream.Finish(); });
}

}  // namespace zk5
