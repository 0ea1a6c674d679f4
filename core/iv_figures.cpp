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

// A panel's curve bytes in a block of records: point p's current and voltage
// bytes of record j at current[p][j] and voltage[p][j].
struct CurveBytes {
  std::array<const std::uint8_t*, kIvPointCount> current;
  std::array<const std::uint8_t*, kIvPointCount> voltage;
};

CurveBytes CurveBytesOf(KeptBytes first, int panel) {
  CurveBytes bytes;
  for (int p = 0; p < kIvPointCount; ++p) {
    const int k = panel * kCurveBytes + 2 * p;
    bytes.current[static_cast<std::size_t>(p)] = first.data + static_cast<std::size_t>(k) * first.stride;
    bytes.voltage[static_cast<std::size_t>(p)] = first.data + static_cast<std::size_t>(k + 1) * first.stride;
  }
  return bytes;
}

// The largest of key(current byte, voltage byte) over a record's eight
// points, for each record of the block, and whether its curve holds any byte
// that is not 0. Point by point down the block, which the compiler turns into
// vector instructions.
template <class Key>
void LargestKeys(const CurveBytes& bytes, int count, Key key, int* largest, int* any) {
  std::fill(largest, largest + count, 0);
  std::fill(any, any + count, 0);
  for (std::size_t p = 0; p < kIvPointCount; ++p) {
    const std::uint8_t* current = bytes.current[p];
    const std::uint8_t* voltage = bytes.voltage[p];
    for (int j = 0; j < count; ++j) {
      largest[j] = std::max(largest[j], key(current[j], voltage[j]));
      any[j] |= current[j] | voltage[j];
    }
  }
}

// Keys whose largest is the figure's point, with the byte the figure is read
// from in the low byte. Isc: the smallest voltage, of several the largest
// current. Voc: the smallest current, of several the largest voltage. Pmax:
// the largest product (the calibrations are whole factors, so that the
// products of the bytes order as those of the values).
int ShortCircuitKey(int current, int voltage) { return (255 - voltage) << 8 | current; }
int OpenCircuitKey(int current, int voltage) { return (255 - current) << 8 | voltage; }
int PowerKey(int current, int voltage) { return current * voltage; }

double IscOfKey(int key) { return static_cast<float>(kIvMicroamperePerByte * (key & 0xFF)); }
double VocOfKey(int key) { return static_cast<float>(kIvMillivoltPerByte * (key & 0xFF)); }
double PmaxOfKey(int key) { return static_cast<double>(kIvMicroamperePerByte) * kIvMillivoltPerByte * key / 1000; }
double FfOf(double isc, double voc, double pmax) {
  const double isc_voc = isc * voc;
  return isc_voc > 0 ? pmax * 1000 / isc_voc : std::numeric_limits<double>::quiet_NaN();
}

void WriteFigureBlock(IvFigure figure, const CurveBytes& bytes, int count, double* out) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::array<int, kBlockRecords> any;
  std::array<int, kBlockRecords> isc;
  std::array<int, kBlockRecords> voc;
  std::array<int, kBlockRecords> power;
  if (figure == IvFigure::kIsc || figure == IvFigure::kFf)
    LargestKeys(bytes, count, ShortCircuitKey, isc.data(), any.data());
  if (figure == IvFigure::kVoc || figure == IvFigure::kFf)
    LargestKeys(bytes, count, OpenCircuitKey, voc.data(), any.data());
  if (figure == IvFigure::kPmax || figure == IvFigure::kFf)
    LargestKeys(bytes, count, PowerKey, power.data(), any.data());
  for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j) {
    if (any[j] == 0) {
      out[j] = kNone;
      continue;
    }
    switch (figure) {
      case IvFigure::kIsc:
        out[j] = IscOfKey(isc[j]);
        break;
      case IvFigure::kVoc:
        out[j] = VocOfKey(voc[j]);
        break;
      case IvFigure::kPmax:
        out[j] = PmaxOfKey(power[j]);
        break;
      case IvFigure::kFf:
        out[j] = FfOf(IscOfKey(isc[j]), VocOfKey(voc[j]), PmaxOfKey(power[j]));
        break;
    }
  }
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
  for (int done = 0; done < count; done += kBlockRecords) {
    WriteFigureBlock(channel.kind.figure, CurveBytesOf(first.Next(done), channel.panel),
                     std::min(kBlockRecords, count - done), out + done);
  }
}

}  // namespace zk5
