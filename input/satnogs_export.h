#pragma once

// SatNOGS frame exports: what the stations of the SatNOGS network received,
// as the SatNOGS DB's "export frames" writes it (files named like
// 99999-1234-20261213T010203Z-week.csv), one frame per line, no header:
//
//   2026-12-13 01:02:03|A8989A404040E0B484A4989...
//
// the reception time in UTC to the second, "|", and the whole AX.25 frame
// (addresses included, no FCS) as hexadecimal digits in upper or lower case,
// blanks allowed between them. Only frames from the satellite's callsign are
// kept; 122 AX.25 bytes make a housekeeping frame, any other length an
// experiment frame.
//
// An export mixes the frames of many stations and may list the newest first,
// so a batch of exports is decoded as a whole, in time order (frames of the
// same second in the order read), and a frame whose bytes equal those of a
// frame decoded at most kDuplicateWindowMs before it is the same frame heard
// by another station: it is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/frame_bytes.h"
#include "core/record_store.h"
#include "input/line_splitter.h"
#include "input/load_listener.h"

namespace zk5 {

inline constexpr std::int64_t kDuplicateWindowMs = 10 * 60 * 1000;

struct SatnogsCounts {
  int decoded = 0;          // frames from the satellite decoded
  int duplicates = 0;       // frames dropped as heard before
  int malformed_lines = 0;  // lines that are neither blank nor a time and a frame
};

// "3 duplicates dropped", and ", 1 malformed line skipped" when there were any.
std::string SatnogsCountsText(const SatnogsCounts& counts);

struct SatnogsLine {
  std::int64_t received_ms;
  std::string frame;  // the AX.25 bytes
};

// The bytes hexadecimal digits stand for, blanks anywhere among them;
// nullopt for any other character, an odd number of digits or none at all.
std::optional<std::string> ParseHexBytes(std::string_view text);

// One line (its end already removed): the time and frame it holds, or
// nullopt when it holds none. `malformed` tells a line with something else
// in it from a blank one.
std::optional<SatnogsLine> ParseSatnogsLine(std::string_view line, bool& malformed);

// The frames of a batch of exports, gathered file by file, then decoded.
class SatnogsBatch {
 public:
  // Text of the current file, in blocks of any size.
  void Feed(std::span<const char> block);
  // The current file has ended: its last line counts even without a line end.
  void EndOfFile();

  // Decodes the frames gathered into the store, in time order, leaving out
  // the duplicates. The listener's events may pass after every frame; a stop
  // it asks for ends the decoding.
  SatnogsCounts DecodeInto(RecordStore& store, LoadListener& listener);

 private:
  struct Frame {
    std::int64_t received_ms;
    std::size_t offset;  // in bytes_
    std::size_t length;
  };

  void TakeLine(std::string_view line, bool cut);
  bool HeardBefore(std::string_view bytes, std::int64_t received_ms);

  LineSplitter lines_;
  std::string bytes_;  // the frames' bytes, one after the other
  std::vector<Frame> frames_;
  std::unordered_map<std::string_view, std::int64_t> last_decoded_;  // frame bytes -> when
  SatnogsCounts counts_;
};

}  // namespace zk5
