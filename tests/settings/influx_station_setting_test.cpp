#include "settings/influx_station_setting.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

TEST(InfluxStationFrom, TheLastStationNamedElseNone) {
  const struct {
    std::vector<ConfigurationSetting> settings;
    std::string name;
  } cases[] = {
      {{}, ""},
      {{{"STATION", ""}}, ""},
      {{{"STATION", "DK0XY, roof=1"}}, "DK0XY, roof=1"},
      {{{"STATION", "DK0XY"}, {"STATION", "DL1AB"}}, "DL1AB"},
      {{{"CALLSIGN", "DK0XY"}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InfluxStationFrom(c.settings).name, c.name);
}

TEST(InfluxStationSetting, WrittenAfterTheOtherLinesAndReadBack) {
  const InfluxStation station{"DK0XY, roof=1"};
  const fixtures::WrittenConfIni conf = fixtures::WriteIntoConfIni(ConfigurationOf(station));
  EXPECT_EQ(conf.bytes, std::string(fixtures::kOtherLines) + "STATION=DK0XY, roof=1\n");
  EXPECT_EQ(InfluxStationFrom(conf.settings), station);
}

}  // namespace
}  // namespace zk5
