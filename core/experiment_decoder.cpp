#include "core/experiment_decoder.h"

#include <array>

namespace zk5 {
namespace {

// Experiment frame layout, positions as in FrameBytes:
//
//   22-37   curve 1 (ZpXp): eight points of (current byte, voltage byte)
//   38-53   curve 2 (ZpXm)
//   54-69   curve 3 (ZmYm)
//   70-85   curve 4 (ZmYp)
//   86-89   TFSC temperature bytes of the four panels, channels 70-73
//
// A point holds current = 4 x byte in microampere and voltage = 8 x byte in
// millivolt. A temperature byte of 0 means "no reading" and leaves its channel
// as it was.

constexpr int kFirstCurvePosition = 22;
constexpr int kCurveBytes = 2 * kIvPointCount;
constexpr int kFirstTemperaturePosition = 86;
constexpr int kFirstTemperatureChannel = 70;
constexpr std::array<double, kIvCurveCount> kTemperatureFactors{1.389, 1.492, 1.445, 1.445};
constexpr double kTemperatureOffset = 235;

IvCurve ReadCurve(const FrameBytes& b, int first_position) {
  IvCurve curve;
  for (int p = 0; p < kIvPointCount; ++p) {
    const int position = first_position + 2 * p;
    curve.points[p].current = static_cast<float>(4 * b(position));
    curve.points[p].voltage = static_cast<float>(8 * b(position + 1));
  }
  return curve;
}

}  // namespace

void DecodeExperiment(const FrameBytes& frame, RecordStore& store) {
  TelemetryRecord* record = store.LatestRecord();
  if (record == nullptr) return;

  for (int j = 0; j < kIvCurveCount; ++j) {
    const int x = frame(kFirstTemperaturePosition + j);
    if (x != 0) {
      record->values[kFirstTemperatureChannel + j] =
          static_cast<double>(x) * kTemperatureFactors[j] - kTemperatureOffset;
    }
  }
  for (int c = 0; c < kIvCurveCount; ++c) {
    record->curves[c] = ReadCurve(frame, kFirstCurvePosition + c * kCurveBytes);
  }
}

}  // namespace zk5
