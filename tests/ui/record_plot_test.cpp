// The record plot's zoom and pan arithmetic: where the records lie on the x
// axis, and the ranges a zoom, a pan or a refill leaves shown.

#include "ui/record_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zk5 {
namespace {

// Both ends are compared with an absolute tolerance of 1e-9, so ranges built by floating-point
// zoom and pan arithmetic can be checked against exact numbers.
void ExpectRange(const QCPRange& actual, const QCPRange& expected) {
  EXPECT_NEAR(actual.lower, expected.lower, 1e-9);
  EXPECT_NEAR(actual.upper, expected.upper, 1e-9);
}

const RecordExtent kHundredRecords = RecordNumberExtent(100);  // 0.5 .. 100.5, at least 4 records

TEST(RecordPlot, RecordsLieAtTheirNumbersOrTheirTimes) {
  struct Case {
    const char* name;
    RecordExtent extent;
    RecordExtent expected;
  };
  // Numbered records sit half a record in from each end, and zero records give the same extent as
  // one. For times, the spacing is the smallest gap between distinct times: {100, 130, 140, 200}
  // gives 10, so the range is 90..210, the narrowest zoom 4 × 10 = 40 and the bar width 0.8 × 10 =
  // 8. The repeated 100 in the next case adds no zero gap, which leaves 60.
  const Case cases[] = {
      {"no records", RecordNumberExtent(0), {{0.5, 1.5}, 4, 0.8}},
      {"one record", RecordNumberExtent(1), {{0.5, 1.5}, 4, 0.8}},
      {"17 records", RecordNumberExtent(17), {{0.5, 17.5}, 4, 0.8}},
      // Spaced by the smallest gap between neighbouring times.
      {"times", ReceptionTimeExtent({100, 130, 140, 200}), {{90, 210}, 40, 8}},
      {"times heard twice", ReceptionTimeExtent({100, 100, 160}), {{40, 220}, 240, 48}},
      {"one time", ReceptionTimeExtent({100}), {{99, 101}, 4, 0.8}},
  };
  for (const auto& [name, extent, expected] : cases) {
    SCOPED_TRACE(name);
    ExpectRange(extent.whole, expected.whole);
    EXPECT_DOUBLE_EQ(extent.narrowest, expected.narrowest);
    EXPECT_DOUBLE_EQ(extent.bar_width, expected.bar_width);
  }
}

TEST(RecordPlot, AZoomKeepsThePointAroundItAndStaysWithinTheRecords) {
  struct Case {
    const char* name;
    RecordExtent extent;
    QCPRange shown;
    double center;
    double factor;
    QCPRange expected;
  };
  // ZoomedAround scales each end's distance from the centre by the factor: 0.5..100.5 around 50.5
  // by 0.8 gives 50.5 − 50 × 0.8 = 10.5 up to 90.5. KeptWithin then slides a range that crosses an
  // end back inside at its new width (0.5..20.5 by 1.25 around 10.5 gives −2..23, moved to
  // 0.5..25.5). A range wider than all the records becomes the whole range.
  const Case cases[] = {
      {"in, around the middle", kHundredRecords, {0.5, 100.5}, 50.5, 0.8, {10.5, 90.5}},
      {"in, around the first record's edge", kHundredRecords, {0.5, 100.5}, 0.5, 0.8, {0.5, 80.5}},
      {"in, around the last record's edge", kHundredRecords, {0.5, 100.5}, 100.5, 0.8, {20.5, 100.5}},
      {"out, past the first record", kHundredRecords, {0.5, 20.5}, 10.5, 1.25, {0.5, 25.5}},
      {"out, past the last record", kHundredRecords, {80.5, 100.5}, 90.5, 1.25, {75.5, 100.5}},
      {"out, past all records", kHundredRecords, {10.5, 90.5}, 50.5, 1.5, {0.5, 100.5}},
      // Narrower than 4 records: 4 records around the middle of what was asked.
      {"in, below the narrowest", kHundredRecords, {40.5, 45.5}, 43, 0.5, {41, 45}},
      {"in, below the narrowest at the end", kHundredRecords, {96.5, 100.5}, 100.5, 0.8, {96.5, 100.5}},
      {"in, on the time axis", ReceptionTimeExtent({100, 130, 140, 200}), {90, 210}, 200, 0.1, {170, 210}},
      // Fewer records than the narrowest zoom: all of them, and nothing beside.
      {"in, 3 records", RecordNumberExtent(3), {0.5, 3.5}, 3, 0.8, {0.5, 3.5}},
      {"in, one record", RecordNumberExtent(1), {0.5, 1.5}, 1, 0.5, {0.5, 1.5}},
      {"in, one record on the time axis", ReceptionTimeExtent({100}), {99, 101}, 100, 0.5, {99, 101}},
  };
  for (const auto& [name, extent, shown, center, factor, expected] : cases) {
    SCOPED_TRACE(name);
    // The zoom comes first and the limits second. For example, 40.5..45.5 around 43 by 0.5 gives
    // 41.75..44.25, which is 2.5 wide, so it is widened to the narrowest 4 around its middle, 43.
    ExpectRange(KeptWithin(ZoomedAround(shown, center, factor), extent), expected);
  }
}

TEST(RecordPlot, APanMovesTheRangeWithinTheRecordsAndKeepsItsWidth) {
  struct Case {
    const char* name;
    QCPRange shown;
    double share;
    QCPRange expected;
  };
  // PannedBy moves both ends by the share times the width: 10.5..30.5 by 0.1 moves 2. A drag of 5
  // widths moves 100, and KeptWithin slides the result back against the last record, still 20
  // wide.
  const Case cases[] = {
      {"on", {10.5, 30.5}, 0.1, {12.5, 32.5}},
      {"back", {10.5, 30.5}, -0.1, {8.5, 28.5}},
      {"on, past the last record", {90.5, 100.5}, 0.1, {90.5, 100.5}},
      {"back, past the first record", {0.5, 10.5}, -0.1, {0.5, 10.5}},
      {"a long drag on", {40.5, 60.5}, 5, {80.5, 100.5}},
      {"a long drag back", {40.5, 60.5}, -5, {0.5, 20.5}},
  };
  for (const auto& [name, shown, share, expected] : cases) {
    SCOPED_TRACE(name);
    ExpectRange(KeptWithin(PannedBy(shown, share), kHundredRecords), expected);
  }
}

TEST(RecordPlot, ARefillKeepsAZoomedRangeWhileItsRecordsAreAllStillThere) {
  struct Case {
    const char* name;
    QCPRange shown;
    RecordExtent now;
    bool same_axis;
    QCPRange expected;
  };
  const QCPRange zoomed(20.5, 40.5);
  // A range that was the whole becomes the new whole. A zoomed range stays only on the same axis
  // and only while it lies within the new records: 20.5..40.5 survives 150 records but not 30,
  // which end at 30.5.
  const Case cases[] = {
      {"all records shown: all again", kHundredRecords.whole, RecordNumberExtent(150), true, {0.5, 150.5}},
      {"zoomed, more records", zoomed, RecordNumberExtent(150), true, zoomed},
      {"zoomed, the same records", zoomed, kHundredRecords, true, zoomed},
      {"zoomed, fewer records", zoomed, RecordNumberExtent(30), true, {0.5, 30.5}},
      {"zoomed, the other axis", zoomed, RecordNumberExtent(150), false, {0.5, 150.5}},
  };
  for (const auto& [name, shown, now, same_axis, expected] : cases) {
    SCOPED_TRACE(name);
    ExpectRange(RangeAfterRefill(shown, kHundredRecords.whole, now, same_axis), expected);
  }
}

TEST(RecordPlot, EachWheelNotchZooms) {
  struct Case {
    QPoint angle_delta;
    double factor;
  };
  // Each 120 units of angle multiply by 0.8 and each −120 by 1.25, with part-notches as fractional
  // powers: 360 gives 0.8³ = 0.512. The horizontal delta counts only when the vertical one is
  // zero, so the last case uses 240 alone.
  const Case cases[] = {
      {{0, 120}, 0.8},     {{0, -120}, 1.25},
      {{0, 360}, 0.512},   {{0, 60}, std::sqrt(0.8)},  // a finer wheel's half notch
      {{120, 0}, 0.8},                                 // a tilted wheel
      {{-120, 240}, 0.64},                             // the vertical turn goes first
  };
  for (const auto& [angle_delta, factor] : cases) {
    SCOPED_TRACE(testing::Message() << angle_delta.x() << "," << angle_delta.y());
    EXPECT_NEAR(WheelZoomFactor(angle_delta), factor, 1e-12);
  }
}

}  // namespace
}  // namespace zk5
