#include "core/analysis_channels.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace zk5
