#include "settings/mqtt_settings.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

TEST(MqttChoice, OffUnlessConfIniSaysYesWrittenAfterTheOtherLinesAndReadBack) {
  for (const auto& [value, publish] : {std::pair{"yes", true}, std::pair{"Yes", true}, std::pair{"no", false},
                                       std::pair{"", false}, std::pair{"on", false}}) {
    EXPECT_EQ(MqttChoiceFrom({{"MQTT", value}}).publish, publish) << value;
  }
  EXPECT_EQ(MqttChoiceFrom({}), MqttChoice{});
  const MqttChoice choice{true, "mqtt://station:secret@127.0.0.1:1884/ground"};
  const fixtures::WrittenConfIni conf = fixtures::WriteIntoConfIni(ConfigurationOf(choice));
  EXPECT_EQ(conf.bytes, std::string(fixtures::kOtherLines) + "MQTT_URL=" + choice.url + "\nMQTT=yes\n");
  EXPECT_EQ(MqttChoiceFrom(conf.settings), choice);
}

TEST(MqttTargetFrom, TheUrlsPrefixOrTheStationsOrTheCallsigns) {
  const struct {
    std::vector<ConfigurationSetting> settings;
    const char* url;
    const char* prefix;
  } cases[] = {
      {{{"STATION", "DK0XY, roof"}, {"CALLSIGN", "DL1ABC"}}, "mqtt://h", "zabrelk5/DK0XY, roof"},
      {{{"STATION", ""}, {"CALLSIGN", "DL1ABC"}}, "mqtt://h/", "zabrelk5/DL1ABC"},
      {{{"CALLSIGN", "DL1ABC/P"}}, "mqtt://h", "zabrelk5/DL1ABC_P"},
      {{}, "mqtt://h", "zabrelk5"},
      {{{"STATION", "DK0XY"}}, "mqtt://h/own/prefix", "own/prefix"},
  };
  for (const auto& c : cases) {
    const std::optional<MqttTarget> target = MqttTargetFrom(c.url, c.settings);
    ASSERT_TRUE(target) << c.url;
    EXPECT_EQ(target->prefix, c.prefix) << c.url;
  }
  EXPECT_FALSE(MqttTargetFrom("http://h", {}));
}

}  // namespace
}  // namespace zk5
