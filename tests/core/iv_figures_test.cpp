/*
 * Tests FiguresOf, which derives the optional Isc, Voc, Pmax and FF of an IV curve from its 8
 * points, one IvFigures per curve of a record. Isc is the current at the smallest voltage and Voc
 * the voltage at the smallest current. Pmax is the largest current * voltage / 1000, and FF is
 * Pmax * 1000 / (Isc * Voc). A curve with no experiment data has no figures, and FF is absent when
 * Isc * Voc is 0. IvFigureChannelOf numbers the figure channels four per panel in the order Isc,
 * Voc, Pmax, FF.
 */
#include "core/iv_figures.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zk5 {
namespace {

IvCurve CurveOf(std::initializer_list<IvPoint> points) {
  IvCurve curve;
  std::copy(points.begin(), points.end(), curve.points.begin());
  return curve;
}

// No expected figure in these cases is negative, so -1 cannot be mistaken for a real figure.
constexpr double kNone = -1;  // a figure that does not exist

double Or(const std::optional<double>& figure) { return figure.value_or(kNone); }

// The expected figures worked out by hand from the points.
TEST(IvFigures, FiguresOfCurves) {
  struct Case {
    const char* what;
    IvCurve curve;
    double isc, voc, pmax, ff;
  };
  // In "ties", Pmax comes from (800, 200), the largest product at 160000, divided by 1000. The
  // point order does not matter, as the shuffled second sweep shows.
  const Case cases[] = {
      {"no experiment frame", IvCurve{}, kNone, kNone, kNone, kNone},
      {"a sweep from short circuit to open circuit",
       CurveOf({{1000, 0}, {950, 100}, {900, 200}, {800, 300}, {600, 400}, {300, 450}, {100, 480}, {0, 500}}), 1000,
       500, 240, 0.48},
      {"the same points in another order",
       CurveOf({{300, 450}, {0, 500}, {800, 300}, {1000, 0}, {100, 480}, {950, 100}, {600, 400}, {900, 200}}), 1000,
       500, 240, 0.48},
      // Two points at the smallest voltage: the larger current; two at the
      // smallest current: the larger voltage.
      {"ties", CurveOf({{900, 10}, {1000, 10}, {800, 200}, {500, 300}, {200, 400}, {0, 450}, {0, 520}, {100, 500}}),
       1000, 520, 160, 160.0 * 1000 / (1000.0 * 520)},
      {"a single point apart from 0 (Isc x Voc = 0)", CurveOf({{0, 0}, {0, 0}, {0, 0}, {500, 250}}), 0, 0, 125, kNone},
      {"a single current at 0 V", CurveOf({{500, 0}}), 500, 0, 0, kNone},
      {"fractions in double precision",
       CurveOf({{12.5f, 0.25f}, {12, 1}, {11.5f, 2}, {10.25f, 3.5f}, {8, 4}, {4, 4.5f}, {2, 4.625f}, {0.5f, 4.75f}}),
       12.5, 4.75, 10.25 * 3.5 / 1000, (10.25 * 3.5 / 1000) * 1000 / (12.5 * 4.75)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const IvFigures figures = FiguresOf(test.curve);
    EXPECT_EQ(Or(figures.isc), test.isc);
    EXPECT_EQ(Or(figures.voc), test.voc);
    EXPECT_DOUBLE_EQ(Or(figures.pmax), test.pmax);
    EXPECT_DOUBLE_EQ(Or(figures.ff), test.ff);
  }
}

TEST(IvFigures, EachCurveOfARecordHasItsOwnFigures) {
  TelemetryRecord record;
  // Pmax is 300 * 500 / 1000 = 150, and FF is 150 * 1000 / (400 * 600) = 0.625. The other three
  // curves stay empty and have no figures.
  record.curves[2] = CurveOf({{400, 0}, {0, 600}, {300, 500}});
  const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(record);
  EXPECT_FALSE(figures[0].isc.has_value());
  EXPECT_FALSE(figures[3].pmax.has_value());
  EXPECT_EQ(Or(figures[2].isc), 400);
  EXPECT_EQ(Or(figures[2].voc), 600);
  EXPECT_EQ(Or(figures[2].pmax), 150);
  EXPECT_EQ(Or(figures[2].Of(IvFigure::kFf)), 150.0 * 1000 / (400 * 600));
}

TEST(IvFigures, FigureChannelsAreNamedByPanelAndFigureWithTheirUnits) {
  // Channel number n is panel n / 4 and figure n % 4: 10 is the third panel's Pmax, and 15 is the
  // fourth panel's FF.
  const std::pair<int, std::pair<std::string, std::string_view>> cases[] = {
      {0, {"ZpXp Isc", "\u00b5A"}}, {1, {"ZpXp Voc", "mV"}},        {2, {"ZpXp Pmax", "\u00b5W"}}, {3, {"ZpXp FF", ""}},
      {4, {"ZpXm Isc", "\u00b5A"}}, {10, {"ZmYm Pmax", "\u00b5W"}}, {15, {"ZmYp FF", ""}},
  };
  for (const auto& [number, name_and_unit] : cases) {
    const IvFigureChannel channel = IvFigureChannelOf(number);
    EXPECT_EQ(channel.Name(), name_and_unit.first);
    EXPECT_EQ(channel.kind.unit, name_and_unit.second);
  }
}

}  // namespace
}  // namespace zk5
