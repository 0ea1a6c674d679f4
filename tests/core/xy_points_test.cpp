#include "core/xy_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/experiment_decoder.h"
#include "core/reception_time.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

constexpr int kPacketCounter = 1;
constexpr int kZpXpPmax = AnalysisChannels::kFirstFigure + 2;

void ExpectSamePoints(const XyPoints& got, const XyPoints& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.when, want.when);
  EXPECT_EQ(got.records, want.records);
  EXPECT_EQ(got.by_time, want.by_time);
}

struct Arrivals {
  std::string name;
  std::vector<std::int64_t> times;  // each record's reception time, or kUnknownTime
  bool every_one_follows;           // no arrival needs the points worked out afresh
};

// Records arrive as in a live run, and a second experiment frame changes a
// record's curve after it was first plotted: the points of the complete
// records are kept, those from the newest on worked out again. Where that is refused, all
// points are worked out afresh; either way the points are those of all
// records.
TEST(XyPoints, PointsAddedAsRecordsArriveAreThoseOfAllRecords) {
  constexpr std::int64_t kNone = kUnknownTime;
  const std::vector<Arrivals> cases{
      {"no times", {kNone, kNone, kNone, kNone, kNone, kNone}, true},
      {"times in order", {1000, 2000, 2000, 3000, 4000, 5000}, true},
      {"a time earlier than the one before", {1000, 2000, 3000, 1500, 4000, 5000}, false},
      {"a record without a time among timed ones", {1000, 2000, kNone, 4000, 5000, 6000}, false},
  };
  for (const Arrivals& arrivals : cases) {
    SCOPED_TRACE(arrivals.name);
    RecordStore store;
    AnalysisChannels channels;
    XyPoints points;
    int complete = 0;
    int afresh = 0;
    for (std::size_t i = 0; i < arrivals.times.size(); ++i) {
      // Every record but the second has a curve.
      const bool curve = i != 1;
      fixtures::AppendRecordOf(store, fixtures::CounterFrame(static_cast<int>(10 * i + 5)), arrivals.times[i]);
      if (curve) DecodeExperiment(fixtures::FrameFilledWith(static_cast<std::uint8_t>(i + 1)), store);
      if (!ReplacePointsFrom(points, complete + 1,
                             XyPointsOf(channels, kPacketCounter, kZpXpPmax, store, complete + 1))) {
        points = XyPointsOf(channels, kPacketCounter, kZpXpPmax, store);
        ++afresh;
      }
      ExpectSamePoints(points, XyPointsOf(channels, kPacketCounter, kZpXpPmax, store));
      if (curve) DecodeExperiment(fixtures::FrameFilledWith(static_cast<std::uint8_t>(i + 101)), store);
      complete = store.RecordCount() - 1;
    }
    EXPECT_EQ(afresh == 0, arrivals.every_one_follows) << afresh << " times afresh";
    EXPECT_EQ(points.size(), arrivals.times.size() - 1);
  }
}

}  // namespace
}  // namespace zk5
