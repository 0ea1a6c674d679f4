#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/frame_kind.h"
#include "core/record_store.h"

namespace zk5::fixtures {

// The store that decoding these AX.25 frames one by one gives, each frame
// from its own bytes and told apart by its length.
inline void DecodeFrames(const std::vector<std::vector<std::uint8_t>>& frames, RecordStore& store) {
  FrameBytes bytes;
  for (const auto& frame : frames) {
    bytes.Assign(frame);
    DecodeFrame(frame.size() == kHousekeepingFrameBytes ? FrameKind::kHousekeeping : FrameKind::kExperiment, bytes,
                store);
  }
}

inline void ExpectSameRecords(const RecordStore& actual, const RecordStore& expected) {
  ASSERT_EQ(actual.RecordCount(), expected.RecordCount());
  for (int r = 1; r <= expected.RecordCount(); ++r) {
    const TelemetryRecord& a = *actual.RecordAt(r);
    const TelemetryRecord& e = *expected.RecordAt(r);
    for (int c = 0; c < kChannelCount; ++c) {
      ASSERT_EQ(a.values[c], e.values[c]) << "record " << r << " channel " << c;
    }
    for (int k = 0; k < kIvCurveCount; ++k) {
      for (int p = 0; p < kIvPointCount; ++p) {
        ASSERT_EQ(a.curves[k].points[p].current, e.curves[k].points[p].current) << "record " << r;
        ASSERT_EQ(a.curves[k].points[p].voltage, e.curves[k].points[p].voltage) << "record " << r;
      }
    }
  }
}

inline std::vector<std::int64_t> ReceptionTimes(const RecordStore& store) {
  std::vector<std::int64_t> times;
  for (int r = 1; r <= store.RecordCount(); ++r) times.push_back(store.RecordAt(r)->received_ms);
  return times;
}

}  // namespace zk5::fixtures
