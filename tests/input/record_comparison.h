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

inline std::vector<TelemetryRecord> RecordsOf(const RecordStore& store) {
  std::vector<TelemetryRecord> records;
  for (int r = 1; r <= store.RecordCount(); ++r) records.push_back(store.RecordAt(r));
  return records;
}

inline void ExpectSameRecords(const std::vector<TelemetryRecord>& actual,
                              const std::vector<TelemetryRecord>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TelemetryRecord& a = actual[i];
    const TelemetryRecord& e = expected[i];
    const std::size_t r = i + 1;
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

inline void ExpectSameRecords(const RecordStore& actual, const RecordStore& expected) {
  ExpectSameRecords(RecordsOf(actual), RecordsOf(expected));
}

inline std::vector<std::int64_t> ReceptionTimes(const RecordStore& store) {
  std::vector<std::int64_t> times;
  for (int r = 1; r <= store.RecordCount(); ++r) times.push_back(store.ReceivedMsAt(r));
  return times;
}

}  // namespace zk5::fixtures
