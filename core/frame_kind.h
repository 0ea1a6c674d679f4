#pragma once

#include <cstddef>
#include <cstdint>

#include "core/experiment_decoder.h"
#include "core/frame_bytes.h"
#include "core/housekeeping_decoder.h"
#include "core/record_store.h"

namespace zk5 {

// Which decoder a frame goes to. The readers tell the kinds apart by length
// alone: the satellite's housekeeping frames are 122 AX.25 bytes long.
enum class FrameKind { kHousekeeping, kExperiment };

inline constexpr int kHousekeepingFrameBytes = 122;

inline FrameKind FrameKindOf(std::size_t ax25_bytes) {
  return ax25_bytes == kHousekeepingFrameBytes ? FrameKind::kHousekeeping : FrameKind::kExperiment;
}

// Decodes a frame received at `received_ms` (or kUnknownTime): a
// housekeeping frame gives the record it begins that time; an experiment
// frame leaves the time of the record it writes into as it is.
inline void DecodeFrame(FrameKind kind, const FrameBytes& frame, std::int64_t received_ms, RecordStore& store) {
  if (kind == FrameKind::kHousekeeping) {
    store.AppendRecord(frame, received_ms);
  } else {
    DecodeExperiment(frame, store);
  }
}

inline void DecodeFrame(FrameKind kind, const FrameBytes& frame, RecordStore& store) {
  DecodeFrame(kind, frame, kUnknownTime, store);
}

}  // namespace zk5
