/*
 * Keeps an experiment frame's bytes in a record and computes the TFSC temperatures and IV curves
 * back from them. KeepExperimentBytes copies positions 22-85 to kept bytes 0-63 and each
 * temperature byte that is not 0 to kept bytes 64-67, so a 0 byte leaves the earlier reading. Each
 * panel's temperature is read through a per-panel table of templated functions, one record at a
 * time or as a column.
 */
#include "core/experiment_frame.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/calibrated_value.h"
#include "core/experiment_layout.h"

namespace zk5 {
namespace {

// A record keeps positions 22-89 as kept bytes 0-67.
constexpr int kFirstTemperatureByte = kFirstTemperaturePosition - kFirstCurvePosition;

// Each panel's temperature with its calibration expanded at compile time, as
// one value and as a column.
template <int kPanel>
double Temperature(int x) {
  return CalibratedValue<kFirstTemperatureChannel + kPanel>(x);
}

template <int kPanel>
void WriteTemperatures(const std::uint8_t* x, int count, double* out) {
  for (int j = 0; j < count; ++j) out[j] = Temperature<kPanel>(x[j]);
}

struct TemperatureCode {
  double (*value)(int);
  void (*column)(const std::uint8_t*, int, double*);
};

template <int... kPanel>
constexpr std::array<TemperatureCode, sizeof...(kPanel)> TemperatureCodes(std::integer_sequence<int, kPanel...>) {
  return {TemperatureCode{&Temperature<kPanel>, &WriteTemperatures<kPanel>}...};
}

// Indexed by panel with no check, so panel must lie in 0..3.
constexpr auto kTemperatureCodes = TemperatureCodes(std::make_integer_sequence<int, kIvCurveCount>());

}  // namespace

void KeepExperimentBytes(const FrameBytes& frame, KeptBytesOut kept) {
  for (int k = 0; k < kFirstTemperatureByte; ++k) kept[k] = static_cast<std::uint8_t>(frame(kFirstCurvePosition + k));
  for (int j = 0; j < kIvCurveCount; ++j) {
    const int x = frame(kFirstTemperaturePosition + j);
    if (x != 0) kept[kFirstTemperatureByte + j] = static_cast<std::uint8_t>(x);
  }
}

double TemperatureValue(KeptBytes kept, int panel) {
  return kTemperatureCodes[panel].value(kept[kFirstTemperatureByte + panel]);
}

void WriteTemperatureColumn(int panel, KeptBytes first, int count, double* out) {
  // The panel's byte sits at byte index times stride; the records that follow are read as
  // x[0..count-1].
  const std::uint8_t* x = &first.data[static_cast<std::size_t>(kFirstTemperatureByte + panel) * first.stride];
  kTemperatureCodes[panel].column(x, count, out);
}

IvCurve CurveOf(KeptBytes kept, int panel) {
  IvCurve curve;
  // Each panel takes 16 kept bytes, so panel 1 reads kept bytes 16-31.
  int k = panel * kCurveBytes;
  for (IvPoint& point : curve.points) {
    point.current = static_cast<float>(kIvMicroamperePerByte * kept[k++]);
    point.voltage = static_cast<float>(kIvMillivoltPerByte * kept[k++]);
  }
  return curve;
}

}  // namespace zk5
