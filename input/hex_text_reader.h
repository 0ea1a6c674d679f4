#pragma once

// Hex-text captures: one AX.25 frame per line, each byte as two hexadecimal
// digits with one separator character between bytes, optionally behind the
// logger prefix "from: ZBRLK5 to: TLM    ":
//
//   from: ZBRLK5 to: TLM    A8 98 9A 40 40 40 60 B4 84 A4 98 96 6A 67 03 F0 2C 01 ...
//
// Byte i of the frame is the two characters at 3i-2 and 3i-1 (1-based) of the
// line after trimming blanks and removing the prefix; whatever stands at 3i is
// skipped. A line of exactly 365 characters (122 bytes) is a housekeeping
// frame, any other line an experiment frame.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_bytes.h"
#include "core/frame_kind.h"
#include "core/record_store.h"
#include "input/line_splitter.h"
#include "input/load_listener.h"

namespace zk5 {

inline constexpr std::string_view kLoggerPrefix = "from: ZBRLK5 to: TLM    ";

// Fills `frame` from one line (its end already removed) and tells which
// decoder it goes to; nullopt when the line holds no byte at all. `scratch`
// is working space, kept by the caller to spare an allocation per line.
std::optional<FrameKind> ParseHexTextLine(std::string_view line, FrameBytes& frame, std::string& scratch);

// The bytes of one line, every group the line holds (also beyond position
// 130, which a decoder never reads), with the decoder it goes to; nullopt
// when the line holds no byte at all. For keeping a frame as it was read.
std::optional<FrameKind> ParseHexTextBytes(std::string_view line, std::string& bytes, std::string& scratch);

// Decodes hex text handed over in blocks of any size, line by line.
class HexTextStream {
 public:
  HexTextStream(RecordStore& store, LoadListener& listener) : store_(store), listener_(listener) {}
  void Feed(std::span<const char> block);
  // Decodes the last line when it has no line end.
  void Finish();

 private:
  void DecodeLine(std::string_view line, bool cut);

  RecordStore& store_;
  LoadListener& listener_;
  LineSplitter lines_;
  FrameBytes frame_;
  std::string scratch_;
};

// Reads one hex-text capture into the store, then tells the listener the file
// is finished, also when it could not be opened. Returns false when the file
// could not be opened.
bool ReadHexTextCapture(const std::string& path, RecordStore& store, LoadListener& listener,
                        std::vector<char>& block_buffer);

}  // namespace zk5
