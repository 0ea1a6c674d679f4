#include "export/chart_csv.h"

#include <gtest/gtest.h>

#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

// The points within the view on both axes, edges included, in the points'
// order; a record without a time has an empty time field.
TEST(ChartCsv, XyViewHoldsThePointsWithinBothRangesOfTheView) {
  RecordStore store;
  for (int r = 1; r <= 5; ++r)
    fixtures::AppendRecordOf(store, fixtures::CounterFrame(r), r == 4 ? kUnknownTime : 1'797'000'000'000 + 1000 * r);
  XyPoints points;
  points.x = {1, 2.5, 3, 4, 9};
  points.y = {10, 20, 99, 40, 50};
  points.records = {1, 2, 3, 4, 5};
  points.when = {1, 2, 3, 4, 5};
  const XyView view{2.5, 9, 10, 50};  // x 1 and y 99 are outside
  EXPECT_EQ(XyViewCsv(points, view, "TFSC_ZpXp_T", "ZpXp Pmax", store, ","),
            "record;time (UTC);TFSC_ZpXp_T;ZpXp Pmax;\r\n"
            "2;2026-12-11T14:40:02.000Z;2,50;20,00;\r\n"
            "4;;4,00;40,00;\r\n"
            "5;2026-12-11T14:40:05.000Z;9,00;50,00;\r\n");
}

}  // namespace
}  // namespace zk5
