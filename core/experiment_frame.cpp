#include "core/experiment_frame.h"

#include <array>
#include <cstdint>

#include "core/calibrated_value.h"
#include "core/experiment_layout.h"

namespace zk5 {
namespace {

// A record keeps positions 22-89 as kept bytes 0-67.
constexpr int kFirstTemperatureByte = kFirstTemperaturePosition - kFirstCurvePosition;

template <int kPanel>
void WriteTemperatures(const std::uint8_t* x, int count, double* out) {
  for (int j = 0; j < count; ++j) out[j] = CalibratedValue<kFirstTemperatureChannel + kPanel>(x[j]);
}

using TemperatureWriter = void (*)(const std::uint8_t*, int, double*);
constexpr std::array<TemperatureWriter, kIvCurveCount> kTemperatureWriters{
    &WriteTemperatures<0>, &WriteTemperatures<1>, &WriteTemperatures<2>, &WriteTemperatures<3>};

}  // namespace

void KeepExperimentBytes(const FrameBytes& frame, KeptBytesOut kept) {
  for (int k = 0; k < kFirstTemperatureByte; ++k) kept[k] = static_cast<std::uint8_t>(frame(kFirstCurvePosition + k));
  for (int j = 0; j < kIvCurveCount; ++j) {
    const int x = frame(kFirstTemperaturePosition + j);
    if (x != 0) kept[kFirstTemperatureByte + j] = static_cast<std::uint8_t>(x);
  }
}

double TemperatureValue(KeptBytes kept, int panel) {
  static_assert(kIvCurveCount == 4);
  const int x = kept[kFirstTemperatureByte + panel];
  switch (panel) {
    case 0:
      return CalibratedValue<kFirstTemperatureChannel>(x);
    case 1:
      return CalibratedValue<kFirstTemperatureChannel + 1>(x);
    case 2:
      return CalibratedValue<kFirstTemperatureChannel + 2>(x);
    default:
      return CalibratedValue<kFirstTemperatureChannel + 3>(x);
  }
}

void WriteTemperatureColumn(int panel, KeptBytes first, int count, double* out) {
  const std::uint8_t* x = &first.data[static_cast<std::size_t>(kFirstTemperatureByte + panel) * first.stride];
  kTemperatureWriters[panel](x, count, out);
}

IvCurve CurveOf(KeptBytes kept, int panel) {
  IvCurve curve;
  int k = panel * kCurveBytes;
  for (IvPoint& point : curve.points) {
    point.current = static_cast<float>(kIvMicroamperePerByte * kept[k++]);
    point.voltage = static_cast<float>(kIvMillivoltPerByte * kept[k++]);
  }
  return curve;
}

}  // namespace zk5
