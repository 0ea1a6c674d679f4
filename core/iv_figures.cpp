#include "core/iv_figures.h"

#include <algorithm>
#include <limits>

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

}  // namespace zk5
