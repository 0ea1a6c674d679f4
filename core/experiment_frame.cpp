#include "core/experiment_frame.h"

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
constexpr std::array<double, kIvCurveCount> kTemperatureFactors{1.389, 1.492, 1.445, 1.445};
constexpr double kTemperatureOffset = 235;

}  // namespace

void WriteExperimentFrame(const FrameBytes& frame, ExperimentBytes& bytes) {
  for (int i = 0; i < static_cast<int>(bytes.curves.size()); ++i) {
    bytes.curves[i] = static_cast<std::uint8_t>(frame(kFirstCurvePosition + i));
  }
  for (int j = 0; j < kIvCurveCount; ++j) {
    const int x = frame(kFirstTemperaturePosition + j);
    if (x != 0) bytes.temperatures[j] = static_cast<std::uint8_t>(x);
  }
}

double TemperatureValue(const ExperimentBytes& bytes, int panel) {
  const int x = bytes.temperatures[panel];
  if (x == 0) return 0;
  return static_cast<double>(x) * kTemperatureFactors[panel] - kTemperatureOffset;
}

IvCurve CurveOf(const ExperimentBytes& bytes, int panel) {
  IvCurve curve;
  const std::uint8_t* point = &bytes.curves[panel * kCurveBytes];
  for (IvPoint& p : curve.points) {
    p.current = static_cast<float>(4 * point[0]);
    p.voltage = static_cast<float>(8 * point[1]);
    point += 2;
  }
  return curve;
}

}  // namespace zk5
