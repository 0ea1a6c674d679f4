#pragma once

// The experiment frame: what a record keeps of it, and how the TFSC
// temperatures (channels 70 to 73) and the four IV curves are computed.

#include <array>
#include <cstdint>

#include "core/frame_bytes.h"
#include "core/telemetry_record.h"

namespace zk5 {

inline constexpr int kFirstTemperatureChannel = 70;

// What a record keeps of the experiment frames written into it: the IV bytes
// of the latest one, and for each panel the latest temperature byte that was
// not 0 (0 itself means "no reading"). All 0 until an experiment frame comes,
// which reads as temperatures of 0 and curves of 0.
struct ExperimentBytes {
  std::array<std::uint8_t, kIvCurveCount * 2 * kIvPointCount> curves{};
  std::array<std::uint8_t, kIvCurveCount> temperatures{};
};

// Takes an experiment frame's curves and its temperatures that are not 0.
void WriteExperimentFrame(const FrameBytes& frame, ExperimentBytes& bytes);

// Channel 70 + panel, panel 0..3 in curve order.
double TemperatureValue(const ExperimentBytes& bytes, int panel);

// Curve 1 (ZpXp) is panel 0.
IvCurve CurveOf(const ExperimentBytes& bytes, int panel);

}  // namespace zk5
