/*
 * Checks fixed properties of ChannelTable: which channels have no unit, which lie outside every
 * tab, that names are unique and at most 31 characters, and a few entries looked up by index.
 */
#include "core/channel_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zk5 {
namespace {

// Channels up to 2 and channels 28 through 61 carry no unit; every other channel must use one of
// the listed units.
bool HasNoUnit(int channel) { return channel <= 2 || (channel >= 28 && channel <= 61); }

TEST(ChannelTable, UnitsAreEmptyExactlyForCountersAndRawAwssChannels) {
  const std::set<std::string_view> units{"V", "C", "mA", "mW", "mV"};
  for (const Channel& channel : ChannelTable) {
    SCOPED_TRACE(channel.index);
    if (HasNoUnit(channel.index)) {
      EXPECT_EQ(channel.unit, "");
    } else {
      EXPECT_TRUE(units.count(channel.unit)) << channel.unit;
    }
  }
}

TEST(ChannelTable, TimeStampsLieOutsideTheTabsAndEveryOtherChannelInOne) {
  const std::set<std::string_view> tabs{"Power / OBC", "Radio", "AWSS"};
  for (const Channel& channel : ChannelTable) {
    SCOPED_TRACE(channel.index);
    // Only channels 44 and 61 have neither a group nor a tab.
    if (channel.index == 44 || channel.index == 61) {
      EXPECT_EQ(channel.group, "");
      EXPECT_EQ(channel.tab, "");
    } else {
      EXPECT_NE(channel.group, "");
      EXPECT_TRUE(tabs.count(channel.tab)) << channel.tab;
    }
  }
}

TEST(ChannelTable, NamesAreUniqueAndFitTheReportColumn) {
  std::set<std::string_view> names;
  for (const Channel& channel : ChannelTable) {
    EXPECT_TRUE(names.insert(channel.name).second) << channel.name;
    EXPECT_LE(channel.name.size(), 31u) << channel.name;
  }
}

TEST(ChannelTable, SpotChecks) {
  EXPECT_EQ(ChannelTable[1].name, "packet counter");
  EXPECT_EQ(ChannelTable[10].name, "FM340 cur");
  EXPECT_EQ(ChannelTable[10].group, "On-Board Computer");
  EXPECT_EQ(ChannelTable[30].name, "HK+ AWSS Zm Suply Voltage");
  EXPECT_EQ(ChannelTable[61].name, "HK- TimeStamp Z-/Z+");
  EXPECT_EQ(ChannelTable[73].name, "TFSC_ZmYp_T");
  EXPECT_EQ(ChannelTable[73].unit, "C");

  std::string header;
  for (const Channel& channel : ChannelTable) header += std::string(channel.name) + ";";
  // The names, each followed by ';', come to 1332 characters, so renaming a channel to a name of
  // another length changes this total.
  EXPECT_EQ(header.size(), 1332u);
}

}  // namespace
}  // namespace zk5
