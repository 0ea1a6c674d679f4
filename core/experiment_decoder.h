#pragma once

#include "core/frame_bytes.h"
#include "core/record_store.h"

namespace zk5 {

// Writes an experiment frame into the latest record: the four TFSC
// temperatures (channels 70-73, each only where its byte is not 0) and all four
// IV curves. Does nothing while the store is empty; never adds a record.
inline void DecodeExperiment(const FrameBytes& frame, RecordStore& store) { store.WriteExperiment(frame); }

}  // namespace zk5
