#include "core/experiment_frame.h"

#include <array>
#include <cstdint>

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
//
// A record keeps positions 22-89 as kept bytes 0-67.

constexpr int kFirstCurvePosition = 22;
constexpr int kCurveBytes = 2 * kIvPointCount;
constexpr int kFirstTemperaturePosition = 86;
constexpr int kFirstTemperatureByte = kFirstTemperaturePosition - kFirstCurvePosition;
constexpr std::array<double, kIvCurveCount> kTemperatureFactors{1.389, 1.492, 1.445, 1.445};
constexpr double kTemperatureOffset = 235;

double Temperature(int x, int panel) {
  if (x == 0) return 0;
  return static_cast<double>(x) * kTemperatureFactors[panel] - kTemperatureOffset;
}

}  // namespace

void KeepExperimentBytes(const FrameBytes& frame, KeptBytesOut kept) {
  for (int k = 0; k < kFirstTemperatureByte; ++k) kept[k] = static_cast<std::uint8_t>(frame(kFirstCurvePosition + k));
  for (int j = 0; j < kIvCurveCount; ++j) {
    const int x = frame(kFirstTemperaturePosition + j);
    if (x != 0) kept[kFirstTemperatureByte + j] = static_cast<std::uint8_t>(x);
  }
}

double TemperatureValue(KeptBytes kept, int panel) { return Temperature(kept[kFirstTemperatureByte + panel], panel); }

void WriteTemperatureColumn(int panel, KeptBytes first, int count, double* out) {
  const std::uint8_t* x = &first.data[static_cast<std::size_t>(kFirstTemperatureByte + panel) * first.stride];
  for (int j = 0; j < count; ++j) out[j] = Temperature(x[j], panel);
}

IvCurve CurveOf(KeptBytes kept, int panel) {
  IvCurve curve;
  int k = panel * kCurveBytes;
  for (IvPoint& point : curve.points) {
    point.current = static_cast<float>(4 * kept[k++]);
    point.voltage = static_cast<float>(8 * kept[k++]);
  }
  return curve;
}

}  // namespace zk5
