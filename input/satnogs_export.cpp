/*
 * Turns SatNOGS export text into decoded records. Feed and EndOfFile pass each line through the
 * line splitter to TakeLine, which parses the time and the hex frame, keeps only frames from the
 * satellite's callsign, and appends their bytes to one shared string with an offset and length per
 * frame. DecodeInto must come after every file has been fed: it sorts the frames by time, drops
 * those HeardBefore marks as repeats, and decodes the rest into the store.
 */
#include "input/satnogs_export.h"

#include <algorithm>
#include <array>

#include "core/frame_kind.h"
#include "core/reception_time.h"
#include "input/kiss_reader.h"

namespace zk5 {
namespace {

// "YYYY-MM-DD HH:MM:SS": where each number stands, and the characters
// between them.
constexpr std::string_view kTimePattern = "0000-00-00 00:00:00";
// Where one number of kTimePattern starts and how many digits it has; {5, 2} is the month.
struct TimeField {
  std::size_t at;
  std::size_t digits;
};
constexpr std::array<TimeField, 6> kTimeFields{{{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int64_t> ParseTime(std::string_view text) {
  if (text.size() != kTimePattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '0' in the pattern accepts any digit, and every other position needs that exact character,
    // so "2026-12-13 01:02:03" passes and "2026/12/13 01:02:03" fails.
    if (IsDigit(kTimePattern[i]) ? !IsDigit(text[i]) : text[i] != kTimePattern[i]) return std::nullopt;
  }
  std::array<int, kTimeFields.size()> values{};
  for (std::size_t f = 0; f < kTimeFields.size(); ++f) {
    for (std::size_t i = 0; i < kTimeFields[f].digits; ++i)
      values[f] = values[f] * 10 + (text[kTimeFields[f].at + i] - '0');
  }
  const auto time = UtcMilliseconds(values[0], values[1], values[2], values[3], values[4], values[5]);
  // A time that the plausibility check turns into kUnknownTime is refused, the same as one
  // UtcMilliseconds cannot give.
  if (!time || PlausibleTimeOrUnknown(*time) == kUnknownTime) return std::nullopt;
  return time;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Counted(int count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string SatnogsCountsText(const SatnogsCounts& counts) {
  std::string text = Counted(counts.duplicates, "duplicate") + " dropped";
  if (counts.malformed_lines > 0) text += ", " + Counted(counts.malformed_lines, "malformed line") + " skipped";
  return text;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
  std::string bytes;
  int high = -1;
  for (const char c : text) {
    if (IsBlank(c)) continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // high holds the first digit of a pair until the second comes: "A8" gives 10 * 16 + 8 = 168.
    // Blanks are skipped even inside a pair, so "A 8" gives the same byte.
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  // A half pair left over, or no digits at all, makes the text unreadable.
  if (high >= 0 || bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<SatnogsLine> ParseSatnogsLine(std::string_view line, bool& malformed) {
  line = TrimBlanks(line);
  // Any non-blank line counts as malformed until it parses in full. A blank line returns nullopt
  // with malformed false and is not counted.
  malformed = !line.empty();
  const std::size_t bar = line.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const auto time = ParseTime(TrimBlanks(line.substr(0, bar)));
  if (!time) return std::nullopt;
  auto frame = ParseHexBytes(line.substr(bar + 1));
  if (!frame) return std::nullopt;
  malformed = false;
  return SatnogsLine{*time, std::move(*frame)};
}

void SatnogsBatch::Feed(std::span<const char> block) {
  lines_.Feed({block.data(), block.size()}, [this](std::string_view line, bool cut) { TakeLine(line, cut); });
}

void SatnogsBatch::EndOfFile() {
  lines_.Finish([this](std::string_view line, bool cut) { TakeLine(line, cut); });
}

// A line cut short is longer than any frame an export holds: it counts as
// malformed. Frames from other callsigns are left out at once.
void SatnogsBatch::TakeLine(std::string_view line, bool cut) {
  bool malformed = false;
  const auto parsed = cut ? std::nullopt : ParseSatnogsLine(line, malformed);
  if (!parsed) {
    if (malformed || cut) ++counts_.malformed_lines;
    return;
  }
  if (!FromSatellite(AsBytes(parsed->frame))) return;
  // Bytes are stored by offset rather than by view, because bytes_ may move as it grows.
  frames_.push_back({parsed->received_ms, bytes_.size(), parsed->frame.size()});
  bytes_ += parsed->frame;
}

bool SatnogsBatch::HeardBefore(std::string_view bytes, std::int64_t received_ms) {
  // The map's keys are views into bytes_, which must not change once decoding starts. A repeat
  // does not move the stored time, so copies at 0, 8 and 16 minutes give decode, drop, decode: 16
  // is measured from the decode at 0.
  const auto [last, first_time] = last_decoded_.try_emplace(bytes, received_ms);
  if (first_time) return false;
  if (received_ms - last->second <= kDuplicateWindowMs) return true;
  last->second = received_ms;
  return false;
}

SatnogsCounts SatnogsBatch::DecodeInto(RecordStore& store, LoadListener& listener) {
  // A stable sort keeps frames of the same second in the order they were read.
  std::stable_sort(frames_.begin(), frames_.end(),
                   [](const Frame& a, const Frame& b) { return a.received_ms < b.received_ms; });
  FrameBytes frame;
  for (const Frame& entry : frames_) {
    const std::string_view bytes(bytes_.data() + entry.offset, entry.length);
    if (HeardBefore(bytes, entry.received_ms)) {
      ++counts_.duplicates;
      continue;
    }
    frame.Assign(AsBytes(bytes));
    DecodeFrame(FrameKindOf(entry.length), frame, entry.received_ms, store);
    ++counts_.decoded;
    // Events pass after each frame, and a stop returns the counts reached so far.
    listener.PassPendingEvents();
    if (listener.StopRequested()) break;
  }
  return counts_;
}

}  // namespace zk5
