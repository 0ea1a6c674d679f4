#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/frame_bytes.h"

namespace zk5::fixtures {

// A frame whose listed positions hold the given bytes and all others 0.
inline FrameBytes FrameWith(std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
  FrameBytes frame;
  for (const auto& [position, value] : bytes) frame.Set(position, value);
  return frame;
}

inline FrameBytes FrameFilledWith(std::uint8_t value) {
  FrameBytes frame;
  for (int p = 1; p <= FrameBytes::kPositions; ++p) frame.Set(p, value);
  return frame;
}

}  // namespace zk5::fixtures
