#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "core/frame_bytes.h"
#include "core/record_store.h"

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

// A housekeeping frame whose packet counter (channel 1, a little-endian word
// taken as it is) reads `counter`, 0 to 65535.
inline FrameBytes CounterFrame(int counter) {
  return FrameWith({{19, static_cast<std::uint8_t>(counter & 0xFF)}, {20, static_cast<std::uint8_t>(counter >> 8)}});
}

// Appends the record a housekeeping frame received at `received_ms` begins.
inline void AppendRecordOf(RecordStore& store, const FrameBytes& frame, std::int64_t received_ms = kUnknownTime) {
  store.AppendRecord(frame, received_ms);
}

}  // namespace zk5::fixtures
