#include "core/analysis_channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/experiment_layout.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

AnalysisChannels WithDerived(std::string_view text) {
  std::vector<std::string> problems;
  AnalysisChannels channels(DerivedChannels::Parse(text, problems));
  EXPECT_EQ(problems, std::vector<std::string>{});
  return channels;
}

TEST(AnalysisChannels, NumbersTableChannelsThenFiguresThenDerivedChannels) {
  AnalysisChannels channels = WithDerived("bus power [mW] = {bus sys voltage} * {FM340 cur}\nratio = {ZpXp FF}");
  struct Case {
    int channel;
    const char* name;
    const char* unit;
    AnalysisChannels::Kind kind;
  };
  const Case cases[] = {
      {3, "bus sys voltage", "V", AnalysisChannels::Kind::kTable},
      {74, "ZpXp Isc", "\u00b5A", AnalysisChannels::Kind::kFigure},
      {77, "ZpXp FF", "", AnalysisChannels::Kind::kFigure},
      {89, "ZmYp FF", "", AnalysisChannels::Kind::kFigure},
      {90, "bus power", "mW", AnalysisChannels::Kind::kDerived},
      {91, "ratio", "", AnalysisChannels::Kind::kDerived},
  };
  EXPECT_EQ(channels.Count(), 92);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.channel);
    EXPECT_EQ(channels.Name(test.channel), test.name);
    EXPECT_EQ(channels.Unit(test.channel), test.unit);
    EXPECT_EQ(channels.KindOf(test.channel), test.kind);
    EXPECT_EQ(channels.Find(test.name), test.channel);
  }
  EXPECT_EQ(channels.Find("BUS POWER"), 90);
  EXPECT_EQ(channels.Find("no such channel"), std::nullopt);
  EXPECT_EQ(AnalysisChannels().Count(), 90);
}

TEST(AnalysisChannels, ValuesAreMissingWhereARecordHasNone) {
  AnalysisChannels channels = WithDerived("double = 2 * {TFSC_ZpXp_T}");
  const int tfsc = *channels.Find("TFSC_ZpXp_T");
  TelemetryRecord record;  // TFSC byte 0 (no reading), every curve empty
  EXPECT_EQ(channels.ValueOf(tfsc, record), std::nullopt);
  EXPECT_EQ(channels.ValueOf(AnalysisChannels::kFirstFigure, record), std::nullopt);
  EXPECT_EQ(channels.ValueOf(AnalysisChannels::kFirstDerived, record), std::nullopt);

  record.values[static_cast<std::size_t>(tfsc)] = 21.5;
  record.curves[0].points = {
      {{1000, 0}, {950, 100}, {900, 200}, {800, 300}, {600, 400}, {300, 450}, {100, 480}, {0, 500}}};
  EXPECT_EQ(channels.ValueOf(tfsc, record), 21.5);
  EXPECT_EQ(channels.ValueOf(AnalysisChannels::kFirstFigure, record), 1000);
  EXPECT_EQ(channels.ValueOf(AnalysisChannels::kFirstDerived, record), 43);
}

TEST(AnalysisChannels, ColumnsOfFiguresAndDerivedChannelsHoldNaNWhereThereIsNoValue) {
  AnalysisChannels channels = WithDerived("counter twice = 2 * {packet counter}");
  RecordStore store;
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(7));
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(8));
  const std::vector<double> figure = channels.Column(AnalysisChannels::kFirstFigure, store);
  ASSERT_EQ(figure.size(), 2u);
  EXPECT_TRUE(std::isnan(figure[0]) && std::isnan(figure[1]));
  const int counter = *channels.Find("packet counter");
  EXPECT_EQ(channels.Column(counter, store), store.ChannelColumn(counter));
  const std::vector<double> derived = channels.Column(AnalysisChannels::kFirstDerived, store);
  EXPECT_EQ(derived, (std::vector<double>{2 * store.ValueAt(1, counter), 2 * store.ValueAt(2, counter)}));
}

// An experiment frame whose curves hold the given bytes, (current byte,
// voltage byte) for each panel's eight points, and TFSC bytes.
FrameBytes ExperimentFrame(const std::array<std::array<std::pair<int, int>, kIvPointCount>, kIvCurveCount>& curves,
                           std::array<int, kIvCurveCount> tfsc) {
  FrameBytes frame;
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    for (int p = 0; p < kIvPointCount; ++p) {
      const auto [current, voltage] = curves[static_cast<std::size_t>(panel)][static_cast<std::size_t>(p)];
      frame.Set(kFirstCurvePosition + panel * kCurveBytes + 2 * p, static_cast<std::uint8_t>(current));
      frame.Set(kFirstCurvePosition + panel * kCurveBytes + 2 * p + 1, static_cast<std::uint8_t>(voltage));
    }
    frame.Set(kFirstTemperaturePosition + panel, static_cast<std::uint8_t>(tfsc[static_cast<std::size_t>(panel)]));
  }
  return frame;
}

using Curve = std::array<std::pair<int, int>, kIvPointCount>;

// Records of every kind a figure or a derived value meets, then enough
// random ones that the columns cross the store's blocks of 512 records.
RecordStore MixedRecords() {
  const Curve sweep{{{250, 0}, {240, 10}, {220, 20}, {200, 30}, {150, 40}, {80, 45}, {20, 48}, {0, 50}}};
  const Curve ties{{{9, 3}, {12, 3}, {12, 3}, {5, 7}, {0, 7}, {0, 9}, {4, 9}, {0, 2}}};      // Isc, Voc and Pmax tied
  const Curve no_voltage{{{7, 0}, {5, 0}, {3, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};  // Voc 0: no FF
  const Curve one_byte{{{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};    // Voc of byte 1
  const Curve empty{};
  const Curve full{{{255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}, {255, 255}}};
  RecordStore store;
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(1));  // no experiment frame: every curve empty
  const std::array<std::array<Curve, kIvCurveCount>, 4> handmade{{
      {sweep, ties, no_voltage, empty},
      {one_byte, empty, empty, full},
      {empty, sweep, ties, no_voltage},
      {full, one_byte, sweep, ties},
  }};
  for (std::size_t i = 0; i < handmade.size(); ++i) {
    fixtures::AppendRecordOf(store, fixtures::FrameFilledWith(static_cast<std::uint8_t>(40 * i + 3)));
    store.WriteExperiment(ExperimentFrame(handmade[i], {0, static_cast<int>(i), 200, 0}));
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> small(0, 3);  // few values: many ties and zeros
  for (int r = 0; r < 1100; ++r) {
    FrameBytes housekeeping;
    for (int p = 1; p <= FrameBytes::kPositions; ++p) housekeeping.Set(p, static_cast<std::uint8_t>(byte(random)));
    fixtures::AppendRecordOf(store, housekeeping);
    if (r % 5 == 0) continue;  // no experiment frame
    std::array<Curve, kIvCurveCount> curves{};
    for (Curve& curve : curves) {
      const bool few = r % 3 == 0;
      for (auto& [current, voltage] : curve) {
        current = few ? small(random) : byte(random);
        voltage = few ? small(random) : byte(random);
      }
    }
    store.WriteExperiment(ExperimentFrame(curves, {byte(random) % 3, byte(random), 0, byte(random)}));
  }
  return store;
}

// Every column of a figure or derived channel holds, record by record, what
// ValueOf gives for the whole record: the same double, or NaN where there
// is none (empty curves, no reading, division by zero, 0 / 0, a function
// of a missing value, a missing value of an earlier derived channel).
constexpr char kEveryKindOfDerived[] =
    "bus power [mW] = {bus sys voltage} * {FM340 cur}\n"
    "inverse = 1 / ({ZpXp Voc} - 8)\n"
    "share [%] = 100 * {ZpXp Pmax} / ({ZpXp Pmax} + {ZpXm Pmax})\n"
    "tfsc twice = 2 * {TFSC_ZpXp_T}\n"
    "smaller = min({TFSC_ZpXm_T}, 5)\n"
    "chained = {share} + {ZmYp FF}\n"
    "root = sqrt({packet counter} - 30000)\n";

TEST(AnalysisChannels, ColumnsEqualTheValuesOfEachRecord) {
  AnalysisChannels channels = WithDerived(kEveryKindOfDerived);
  const RecordStore store = MixedRecords();
  for (int channel = AnalysisChannels::kFirstFigure; channel < channels.Count(); ++channel) {
    SCOPED_TRACE(channels.Name(channel));
    const std::vector<double> column = channels.Column(channel, store);
    ASSERT_EQ(column.size(), static_cast<std::size_t>(store.RecordCount()));
    int differing = 0;
    int with_value = 0;
    for (int r = 1; r <= store.RecordCount(); ++r) {
      const std::optional<double> value = channels.ValueOf(channel, store.RecordAt(r));
      const double in_column = column[static_cast<std::size_t>(r - 1)];
      const bool same = value ? in_column == *value : std::isnan(in_column);
      if (!same && ++differing <= 3)
        ADD_FAILURE() << "record " << r << ": column " << in_column << ", record "
                      << (value ? std::to_string(*value) : "none");
      with_value += value.has_value();
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(with_value, 0);  // each channel has values to compare
  }
}

// NaN (no value) made comparable.
std::vector<double> NanMadeComparable(std::vector<double> values) {
  for (double& value : values) value = std::isnan(value) ? -1e300 : value;
  return values;
}

// Derived values kept slice by slice, as a window keeps them while records
// come, are the values evaluated at once; a column reaching beyond them has
// the rest evaluated, and one of some records is that stretch.
TEST(AnalysisChannels, KeptDerivedValuesAreTheEvaluatedOnes) {
  AnalysisChannels fresh = WithDerived(kEveryKindOfDerived);
  AnalysisChannels kept = WithDerived(kEveryKindOfDerived);
  RecordStore store = MixedRecords();
  const int last = store.RecordCount() - 7;
  int slices = 1;
  while (kept.KeepDerivedColumns(store, last, 100)) ++slices;
  EXPECT_EQ(slices, (last + 99) / 100);
  EXPECT_EQ(kept.KeptRecords(), last);
  EXPECT_FALSE(kept.KeepDerivedColumns(store, last, 100));
  for (int channel = AnalysisChannels::kFirstDerived; channel < fresh.Count(); ++channel) {
    SCOPED_TRACE(fresh.Name(channel));
    const std::vector<double> evaluated = fresh.Column(channel, store);
    EXPECT_EQ(NanMadeComparable(kept.Column(channel, store)), NanMadeComparable(evaluated));
    for (const auto& [first, upto] : std::vector<std::pair<int, int>>{{1, 40}, {500, last + 3}, {last + 1, last + 7}})
      EXPECT_EQ(NanMadeComparable(kept.Column(channel, store, first, upto)),
                NanMadeComparable(std::vector<double>(evaluated.begin() + (first - 1), evaluated.begin() + upto)))
          << first << ".." << upto;
  }

  // A store that starts over holds none of the kept values.
  store.ResetRecordStore();
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(30004));
  const int root = *kept.Find("root");
  EXPECT_EQ(kept.Column(root, store), std::vector<double>{2});
  EXPECT_EQ(kept.KeptRecords(), 0);
  kept.KeepDerivedColumns(store, 1, std::numeric_limits<int>::max());  // as many as there are
  EXPECT_EQ(kept.KeptRecords(), 1);
  kept.ForgetDerivedColumns();
  EXPECT_EQ(kept.KeptRecords(), 0);
}

}  // namespace
}  // namespace zk5
