#include "archive/capture_frames.h"

#include <vector>

#include "input/capture_file.h"
#include "input/hex_text_reader.h"
#include "input/kiss_reader.h"
#include "input/line_splitter.h"
#include "input/satnogs_export.h"

namespace zk5 {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Hands every line of the file to `on_line(text, cut)`; false when the file
// cannot be opened.
template <class OnLine>
bool ForEachLine(const std::string& path, OnLine&& on_line) {
  CaptureFile file(path);
  if (!file.IsOpen()) return false;
  std::vector<char> buffer;
  LineSplitter lines;
  for (auto block = file.NextBlock(buffer); !block.empty(); block = file.NextBlock(buffer)) {
    lines.Feed({block.data(), block.size()}, on_line);
  }
  lines.Finish(on_line);
  return true;
}

}  // namespace

bool ReadKissFrames(const std::string& path, const OnTimedFrame& on_frame) {
  std::vector<char> buffer;
  return ForEachSatelliteFrame(path, buffer, on_frame);
}

bool ReadHexTextFrames(const std::string& path,
                       const std::function<void(std::span<const std::uint8_t> bytes, FrameKind kind)>& on_frame) {
  std::string bytes;
  std::string scratch;
  return ForEachLine(path, [&](std::string_view line, bool cut) {
    if (const auto kind = ParseHexTextBytes(line, bytes, scratch)) {
      on_frame(AsBytes(bytes), cut ? FrameKind::kExperiment : *kind);
    }
  });
}

// As a SatNOGS batch takes its lines: a line cut short counts as malformed,
// frames from other callsigns are left out.
bool ReadSatnogsExportFrames(const std::string& path, const OnTimedFrame& on_frame, long& malformed_lines) {
  return ForEachLine(path, [&](std::string_view line, bool cut) {
    bool malformed = false;
    const auto parsed = cut ? std::nullopt : ParseSatnogsLine(line, malformed);
    if (!parsed) {
      if (malformed || cut) ++malformed_lines;
      return;
    }
    if (FromSatellite(AsBytes(parsed->frame))) on_frame(AsBytes(parsed->frame), parsed->received_ms);
  });
}

}  // namespace zk5
