#include "core/iv_figures.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/experiment_layout.h"

namespace zk5 {
namespace {

bool IsEmpty(const IvCurve& curve) {
  return std::all_of(curve.points.begin(), curve.points.end(),
                     [](const IvPoint& point) { return point.current == 0 && point.voltage == 0; });
}

// The point with the smallest voltage; of several, the one with the largest
// current.
const IvPoint& ShortCircuitPoint(const IvCurve& curve) {
  return *std::min_element(curve.points.begin(), curve.points.end(), [](const IvPoint& a, const IvPoint& b) {
    return a.voltage != b.voltage ? a.voltage < b.voltage : a.current > b.current;
  });
}

// The point with the smallest current; of several, the one with the largest
// voltage.
const IvPoint& OpenCircuitPoint(const IvCurve& curve) {
  return *std::min_element(curve.points.begin(), curve.points.end(), [](const IvPoint& a, const IvPoint& b) {
    return a.current != b.current ? a.current < b.current : a.voltage > b.voltage;
  });
}

// The largest current x voltage, in microwatt.
double LargestPower(const IvCurve& curve) {
  double largest = std::numeric_limits<double>::lowest();
  for (const IvPoint& point : curve.points)
    largest = std::max(largest, static_cast<double>(point.current) * static_cast<double>(point.voltage));
  return largest / 1000;
}

// The records of a block that WriteIvFigureColumn takes at a time.
constexpr int kBlockRecords = 512;

// A panel's curve bytes of a block of records, copied out of the kept bytes:
// point p's current and voltage bytes of record j at current[p][j] and
// voltage[p][j], 0 beyond the block's records. Loops over a whole block of
// such arrays are made vector instructions by the compiler, which loops over
// the kept bytes themselves (any count, bytes that may alias anything) are
// not.
struct CurveBlock {
  std::array<std::array<std::uint8_t, kBlockRecords>, kIvPointCount> current;
  std::array<std::array<std::uint8_t, kBlockRecords>, kIvPointCount> voltage;
};

void CopyCurveBlock(KeptBytes first, int panel, int count, CurveBlock& block) {
  for (int p = 0; p < kIvPointCount; ++p) {
    const int k = panel * kCurveBytes + 2 * p;
    auto& current = block.current[static_cast<std::size_t>(p)];
    auto& voltage = block.voltage[static_cast<std::size_t>(p)];
    std::copy_n(first.data + static_cast<std::size_t>(k) * first.stride, count, current.begin());
    std::copy_n(first.data + static_cast<std::size_t>(k + 1) * first.stride, count, voltage.begin());
    std::fill(current.begin() + count, current.end(), 0);
    std::fill(voltage.begin() + count, voltage.end(), 0);
  }
}

using BlockKeys = std::array<std::uint16_t, kBlockRecords>;

// The largest of key(current byte, voltage byte) over each record's eight
// points, and whether its curve holds any byte that is not 0.
template <class Key>
void LargestKeys(const CurveBlock& __restrict block, Key key, BlockKeys& __restrict largest,
                 std::array<std::uint8_t, kBlockRecords>& __restrict any) {
  largest.fill(0);
  any.fill(0);
  for (std::size_t p = 0; p < kIvPointCount; ++p) {
    const auto& current = block.current[p];
    const auto& voltage = block.voltage[p];
    for (std::size_t j = 0; j < kBlockRecords; ++j) {
      largest[j] = std::max(largest[j], key(current[j], voltage[j]));
      any[j] |= current[j] | voltage[j];
    }
  }
}

// Keys whose largest is the figure's point, with the byte the figure is read
// from in the low byte. Isc: the smallest voltage, of several the largest
// current. Voc: the smallest current, of several the largest voltage. Pmax:
// the largest product (the calibrations are whole factors, so that the
// products of the bytes order as those of the values). Function objects, so
// that LargestKeys has them inlined.
constexpr auto kShortCircuitKey = [](std::uint8_t current, std::uint8_t voltage) {
  return static_cast<std::uint16_t>((255 - voltage) << 8 | current);
};
constexpr auto kOpenCircuitKey = [](std::uint8_t current, std::uint8_t voltage) {
  return static_cast<std::uint16_t>((255 - current) << 8 | voltage);
};
constexpr auto kPowerKey = [](std::uint8_t current, std::uint8_t voltage) {
  return static_cast<std::uint16_t>(current * voltage);
};

double IscOfKey(int key) { return static_cast<float>(kIvMicroamperePerByte * (key & 0xFF)); }
double VocOfKey(int key) { return static_cast<float>(kIvMillivoltPerByte * (key & 0xFF)); }
double PmaxOfKey(int key) { return static_cast<double>(kIvMicroamperePerByte) * kIvMillivoltPerByte * key / 1000; }
double FfOf(double isc, double voc, double pmax) {
  const double isc_voc = isc * voc;
  return isc_voc > 0 ? pmax * 1000 / isc_voc : std::numeric_limits<double>::quiet_NaN();
}

constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// out[j] = value(keys[j]) for the records with a curve, NaN for the others.
template <class Value>
void WriteValues(const BlockKeys& keys, const std::array<std::uint8_t, kBlockRecords>& any, int count, Value value,
                 double* out) {
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j) out[j] = any[j] != 0 ? value(keys[j]) : kNoFigure;
}

void WriteFigureBlock(IvFigure figure, const CurveBlock& block, int count, double* out) {
  std::array<std::uint8_t, kBlockRecords> any;
  BlockKeys isc;
  BlockKeys voc;
  BlockKeys power;
  switch (figure) {
    case IvFigure::kIsc:
      LargestKeys(block, kShortCircuitKey, isc, any);
      WriteValues(isc, any, count, IscOfKey, out);
      return;
    case IvFigure::kVoc:
      LargestKeys(block, kOpenCircuitKey, voc, any);
      WriteValues(voc, any, count, VocOfKey, out);
      return;
    case IvFigure::kPmax:
      LargestKeys(block, kPowerKey, power, any);
      WriteValues(power, any, count, PmaxOfKey, out);
      return;
    case IvFigure::kFf:
      break;
  }
  LargestKeys(block, kShortCircuitKey, isc, any);
  LargestKeys(block, kOpenCircuitKey, voc, any);
  LargestKeys(block, kPowerKey, power, any);
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j)
    out[j] = any[j] != 0 ? FfOf(IscOfKey(isc[j]), VocOfKey(voc[j]), PmaxOfKey(power[j])) : kNoFigure;
}

}  // namespace

std::optional<double> IvFigures::Of(IvFigure figure) const {
  switch (figure) {
    case IvFigure::kIsc:
      return isc;
    case IvFigure::kVoc:
      return voc;
    case IvFigure::kPmax:
      return pmax;
    case IvFigure::kFf:
      break;
  }
  return ff;
}

IvFigures FiguresOf(const IvCurve& curve) {
  if (IsEmpty(curve)) return {};
  IvFigures figures;
  figures.isc = ShortCircuitPoint(curve).current;
  figures.voc = OpenCircuitPoint(curve).voltage;
  figures.pmax = LargestPower(curve);
  const double isc_voc = *figures.isc * *figures.voc;
  if (isc_voc > 0) figures.ff = *figures.pmax * 1000 / isc_voc;
  return figures;
}

std::array<IvFigures, kIvCurveCount> FiguresOf(const TelemetryRecord& record) {
  std::array<IvFigures, kIvCurveCount> figures;
  for (std::size_t k = 0; k < figures.size(); ++k) figures[k] = FiguresOf(record.curves[k]);
  return figures;
}

std::string IvFigureChannel::Name() const {
  return std::string(kIvPanelNames[static_cast<std::size_t>(panel)]) + ' ' + std::string(kind.name);
}

IvFigureChannel IvFigureChannelOf(int number) {
  return {number / kIvFigureCount, kIvFigureKinds[static_cast<std::size_t>(number % kIvFigureCount)]};
}

void WriteIvFigureColumn(int number, KeptBytes first, int count, double* out) {
  const IvFigureChannel channel = IvFigureChannelOf(number);
  CurveBlock block;
  for (int done = 0; done < count; done += kBlockRecords) {
    const int block_count = std::min(kBlockRecords, count - done);
    CopyCurveBlock(first.Next(done), channel.panel, block_count, block);
    WriteFigureBlock(channel.kind.figure, block, block_count, out + done);
  }
}

}  // namespace zk5
