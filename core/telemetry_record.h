#pragma once

// One decoded snapshot of the satellite: the 74 calibrated channel values and
// the current-voltage sweeps of its four solar panels.

#include <array>
#include <string_view>

#include "core/channel_table.h"
#include "core/reception_time.h"

namespace zk5 {

struct IvPoint {
  float current = 0;  // microampere
  float voltage = 0;  // millivolt
};

inline constexpr int kIvPointCount = 8;
inline constexpr int kIvCurveCount = 4;

// Panels in curve order; their TFSC temperatures are channels 70 to 73.
inline constexpr std::array<std::string_view, kIvCurveCount> kIvPanelNames{"ZpXp", "ZpXm", "ZmYm", "ZmYp"};

struct IvCurve {
  std::array<IvPoint, kIvPointCount> points{};  // point 1 is points[0]
};

struct TelemetryRecord {
  std::array<double, kChannelCount> values{};   // indexed by channel
  std::array<IvCurve, kIvCurveCount> curves{};  // curve 1 (ZpXp) is curves[0]
  // When the housekeeping frame that began the record was received, in
  // milliseconds since 1970 UTC; kUnknownTime where the capture does not say.
  std::int64_t received_ms = kUnknownTime;

  bool HasReceptionTime() const { return received_ms != kUnknownTime; }
};

}  // namespace zk5
