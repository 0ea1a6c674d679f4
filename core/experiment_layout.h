#pragma once

// Where the experiment frame holds the four IV curves and the TFSC
// temperature bytes, positions as in FrameBytes:
//
//   17-21   not read
//   22-37   curve 1 (ZpXp): eight points of (current byte, voltage byte)
//   38-53   curve 2 (ZpXm)
//   54-69   curve 3 (ZmYm)
//   70-85   curve 4 (ZmYp)
//   86-89   TFSC temperature bytes of the four panels, channels 70-73
//
// A point holds current = 4 x byte in microampere and voltage = 8 x byte in
// millivolt, both whole numbers. The temperatures are calibrated as the
// channel table says; a temperature byte of 0 means "no reading".
//
// The decoder reads the frame from these numbers, and so do the descriptions
// of the frame (the Kaitai Struct file, the channel reference).

#include "core/telemetry_record.h"

namespace zk5 {

inline constexpr int kFirstTemperatureChannel = 70;

inline constexpr int kFirstCurvePosition = 22;
inline constexpr int kCurveBytes = 2 * kIvPointCount;
inline constexpr int kFirstTemperaturePosition = kFirstCurvePosition + kIvCurveCount * kCurveBytes;
inline constexpr int kLastExperimentPosition = kFirstTemperaturePosition + kIvCurveCount - 1;
static_assert(kFirstTemperaturePosition == 86 && kLastExperimentPosition == 89);

inline constexpr int kIvMicroamperePerByte = 4;
inline constexpr int kIvMillivoltPerByte = 8;

}  // namespace zk5
