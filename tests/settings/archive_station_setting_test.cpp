#include "settings/archive_station_setting.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(ArchiveStationFrom, TheStationElseTheCallsignElseNone) {
  const struct {
    std::vector<ConfigurationSetting> settings;
    std::string name;
  } cases[] = {
      {{}, ""},
      {{{"STATION", "DK0XY"}}, "DK0XY"},
      {{{"CALLSIGN", "DL1AB"}}, "DL1AB"},
      {{{"CALLSIGN", "DL1AB"}, {"STATION", "DK0XY"}}, "DK0XY"},
      {{{"STATION", ""}, {"CALLSIGN", "DL1AB"}}, "DL1AB"},
      {{{"SIDS_URL", "http://x"}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchiveStationFrom(c.settings), c.name);
}

}  // namespace
}  // namespace zk5
