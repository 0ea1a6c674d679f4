#pragma once

// Writing KISS frames: FEND, the command byte, the data with every FEND
// written FESC TFEND and every FESC written FESC TFESC, FEND. A timestamped
// capture has before each frame a frame with command byte 9 whose data are
// the frame's reception time, 8 bytes big-endian, milliseconds since
// 1970-01-01 UTC.

#include <cstdint>
#include <span>
#include <string>

#include "input/kiss_reader.h"

namespace zk5 {

void AppendKissFrame(std::uint8_t command, std::span<const std::uint8_t> data, std::string& out);

void AppendKissTimestamp(std::int64_t milliseconds_since_epoch, std::string& out);

}  // namespace zk5
