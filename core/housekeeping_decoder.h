#pragma once

#include "core/frame_bytes.h"
#include "core/record_store.h"

namespace zk5 {

// Appends one record to the store from a housekeeping frame (122 AX.25
// bytes): its channels 0 to 69. Channels 70 to 73 and the IV curves of the
// new record stay 0 until an experiment frame writes them.
inline void DecodeHousekeeping(const FrameBytes& frame, RecordStore& store) { store.AppendRecord(frame, kUnknownTime); }

}  // namespace zk5
