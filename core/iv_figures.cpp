#include "core/iv_figures.h"

#include <algorithm>
#include <array>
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

// A panel's figure keys: the largest of a key of (current byte, voltage
// byte) over the eight points, with the byte the figure is read from in the
// low byte. Isc: the smallest voltage, of several the largest current. Voc:
// the smallest current, of several the largest voltage.
int ShortCircuitKey(int current, int voltage) { return (255 - voltage) << 8 | current; }
int OpenCircuitKey(int current, int voltage) { return (255 - current) << 8 | voltage; }

double IscOfByte(int byte) { return static_cast<float>(kIvMicroamperePerByte * byte); }
double VocOfByte(int byte) { return static_cast<float>(kIvMillivoltPerByte * byte); }
double PmaxOfProduct(int product) {
  return static_cast<double>(kIvMicroamperePerByte) * kIvMillivoltPerByte * product / 1000;
}

// PmaxOfProduct of every product of a current byte and a voltage byte,
// worked out once: a division takes longer than the rest of a record's
// figure, and a column of a million records would divide a million times.
using PmaxTable = std::array<double, 255 * 255 + 1>;
const PmaxTable& PmaxOfEveryProduct() {
  static const PmaxTable pmax = [] {
    PmaxTable values{};
    for (std::size_t product = 0; product < values.size(); ++product)
      values[product] = PmaxOfProduct(static_cast<int>(product));
    return values;
  }();
  return pmax;
}

constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// A figure of every byte, NaN for byte 0: Isc x Voc is then NaN exactly where
// it would be 0, and so is the fill factor divided by it.
using ByteTable = std::array<double, 256>;
ByteTable NoFigureForZero(double (*figure_of_byte)(int)) {
  ByteTable values{};
  values[0] = kNoFigure;
  for (int byte = 1; byte < 256; ++byte) values[static_cast<std::size_t>(byte)] = figure_of_byte(byte);
  return values;
}

// FF of `count` records from `first` on (their figure keys) into out: the
// divisions of a block are done in one loop over whole arrays, which the
// compiler makes instructions of two divisions each; one by one, they took
// most of the time of a fill factor column.
void WriteFillFactors(KeptBytes first, int count, const PmaxTable& pmax, double* out) {
  static const ByteTable isc = NoFigureForZero(IscOfByte);
  static const ByteTable voc = NoFigureForZero(VocOfByte);
  constexpr int kBlock = 256;
  std::array<double, kBlock> numerators;
  std::array<double, kBlock> denominators;
  std::array<double, kBlock> quotients;
  for (int done = 0; done < count; done += kBlock) {
    const int block = std::min(kBlock, count - done);
    for (int j = 0; j < kBlock; ++j) {
      const KeptBytes keys = first.Next(done + std::min(j, block - 1));
      numerators[j] = pmax[keys[2] | keys[3] << 8] * 1000;
      denominators[j] = isc[keys[0]] * voc[keys[1]];
    }
    for (int j = 0; j < kBlock; ++j) quotients[j] = numerators[j] / denominators[j];
    std::copy_n(quotients.begin(), block, out + done);
  }
}

// out[j] = figure(keys of record j) for the records with a curve, NaN for
// the others.
template <class Figure>
void WriteFigures(KeptBytes first, int count, Figure figure, double* out) {
  for (int j = 0; j < count; ++j) {
    const KeptBytes keys = first.Next(j);
    const int isc = keys[0];
    const int voc = keys[1];
    const int product = keys[2] | keys[3] << 8;
    out[j] = (isc | voc | product) != 0 ? figure(isc, voc, product) : kNoFigure;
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

void KeepIvFigureKeys(const FrameBytes& experiment_frame, KeptBytesOut keys) {
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    int short_circuit = 0;
    int open_circuit = 0;
    int product = 0;
    for (int p = 0; p < kIvPointCount; ++p) {
      const int current = experiment_frame(kFirstCurvePosition + panel * kCurveBytes + 2 * p);
      const int voltage = experiment_frame(kFirstCurvePosition + panel * kCurveBytes + 2 * p + 1);
      short_circuit = std::max(short_circuit, ShortCircuitKey(current, voltage));
      open_circuit = std::max(open_circuit, OpenCircuitKey(current, voltage));
      product = std::max(product, current * voltage);
    }
    const int at = panel * kIvFigureKeyBytes;
    keys[at] = static_cast<std::uint8_t>(short_circuit & 0xFF);
    keys[at + 1] = static_cast<std::uint8_t>(open_circuit & 0xFF);
    keys[at + 2] = static_cast<std::uint8_t>(product & 0xFF);
    keys[at + 3] = static_cast<std::uint8_t>(product >> 8);
  }
}

void WriteIvFigureColumn(int number, KeptBytes first, int count, double* out) {
  const IvFigureChannel channel = IvFigureChannelOf(number);
  const KeptBytes panel{first.data + std::size_t{kIvFigureKeyBytes} * channel.panel * first.stride, first.stride};
  const PmaxTable& pmax = PmaxOfEveryProduct();
  switch (channel.kind.figure) {
    case IvFigure::kIsc:
      return WriteFigures(
          panel, count, [](int isc, int, int) { return IscOfByte(isc); }, out);
    case IvFigure::kVoc:
      return WriteFigures(
          panel, count, [](int, int voc, int) { return VocOfByte(voc); }, out);
    case IvFigure::kPmax:
      return WriteFigures(
          panel, count, [&pmax](int, int, int product) { return pmax[product]; }, out);
    case IvFigure::kFf:
      break;
  }
  WriteFillFactors(panel, count, pmax, out);
}

}  // namespace zk5
