#pragma once

// The experiment frame: what a record keeps of it, and how the TFSC
// temperatures (channels 70 to 73) and the four IV curves are computed.

#include "core/experiment_layout.h"
#include "core/frame_bytes.h"
#include "core/kept_bytes.h"
#include "core/telemetry_record.h"

namespace zk5 {

// What a record keeps of the experiment frames written into it: the IV bytes
// of the latest one, and for each panel the latest temperature byte that was
// not 0 (0 itself means "no reading"). All 0 until an experiment frame comes,
// which reads as temperatures of 0 and curves of 0.
inline constexpr int kKeptExperimentBytes = kIvCurveCount * 2 * kIvPointCount + kIvCurveCount;

// Takes an experiment frame's curves and its temperatures that are not 0.
void KeepExperimentBytes(const FrameBytes& frame, KeptBytesOut kept);

// Channel 70 + panel, panel 0..3 in curve order.
double TemperatureValue(KeptBytes kept, int panel);

// The panel's temperatures of `count` records that follow one another from
// `first` on, into out[0..count-1].
void WriteTemperatureColumn(int panel, KeptBytes first, int count, double* out);

// Curve 1 (ZpXp) is panel 0.
IvCurve CurveOf(KeptBytes kept, int panel);

}  // namespace zk5
