#pragma once

// The frames of a capture file as the archive keeps them, decoding nothing:
// each with its AX.25 bytes, as the readers of input/ find them.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/frame_kind.h"

namespace zk5 {

using OnTimedFrame = std::function<void(std::span<const std::uint8_t> ax25, std::int64_t received_ms)>;

// The frames from the satellite in a KISS capture, each with the time of the
// timestamp frame before it or kUnknownTime. False when the file cannot be
// opened.
bool ReadKissFrames(const std::string& path, const OnTimedFrame& on_frame);

// Every line of a hex-text capture that holds a byte: its bytes, and the
// decoder the hex-text reader gives it to (a line cut short is an experiment
// frame). False when the file cannot be opened.
bool ReadHexTextFrames(const std::string& path,
                       const std::function<void(std::span<const std::uint8_t> bytes, FrameKind kind)>& on_frame);

// The frames from the satellite in a SatNOGS export, in file order, with
// their times; `malformed_lines` counts the lines that hold neither.
bool ReadSatnogsExportFrames(const std::string& path, const OnTimedFrame& on_frame, long& malformed_lines);

}  // namespace zk5
