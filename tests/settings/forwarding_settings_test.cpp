#include "settings/forwarding_settings.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

const SidsSettings kStation{"https://db.example.org/api/telemetry/", "99999", "DK0XY", "8.95564E", "49.73145N"};

TEST(SidsSettingsFrom, ReadsTheKeysAndDefaultsToTheSatnogsDatabase) {
  const std::vector<ConfigurationSetting> conf{{"CALLSIGN", "DK0XY"}, {"LATITUDE", "49.73145N"}};
  const SidsSettings settings = SidsSettingsFrom(conf);
  EXPECT_EQ(settings.url, kSatnogsTelemetryUrl);
  EXPECT_EQ(settings.callsign, "DK0XY");
  EXPECT_EQ(settings.latitude, "49.73145N");
  EXPECT_EQ(settings.longitude, "");
  EXPECT_EQ(SidsSettingsFrom(ConfigurationOf(kStation)), kStation);
}

TEST(ForwardingChoiceFrom, OffUnlessConfIniSaysYes) {
  for (const auto& [value, forward] : {std::pair{"yes", true}, std::pair{"YES", true}, std::pair{"no", false},
                                       std::pair{"", false}, std::pair{"1", false}}) {
    EXPECT_EQ(ForwardingChoiceFrom({{"FORWARD", value}}).forward, forward) << value;
  }
  EXPECT_FALSE(ForwardingChoiceFrom({}).forward);
  const ForwardingChoice choice{true, kStation};
  EXPECT_EQ(ForwardingChoiceFrom(ConfigurationOf(choice)), choice);
}

TEST(ForwardingChoice, WrittenAfterTheOtherLinesAndReadBack) {
  const struct {
    ForwardingChoice choice;
    std::string lines;
  } cases[] = {
      {{true, kStation},
       "SIDS_URL=https://db.example.org/api/telemetry/\nNORAD_ID=99999\nCALLSIGN=DK0XY\nLONGITUDE=8.95564E\n"
       "LATITUDE=49.73145N\nFORWARD=yes\n"},
      {{false, {"http://127.0.0.1:8080/", "", "", "", ""}},
       "SIDS_URL=http://127.0.0.1:8080/\nNORAD_ID=\nCALLSIGN=\nLONGITUDE=\nLATITUDE=\nFORWARD=no\n"},
  };
  for (const auto& c : cases) {
    const fixtures::WrittenConfIni conf = fixtures::WriteIntoConfIni(ConfigurationOf(c.choice));
    EXPECT_EQ(conf.bytes, fixtures::kOtherLines + c.lines);
    EXPECT_EQ(ForwardingChoiceFrom(conf.settings), c.choice) << c.lines;
  }
}

}  // namespace
}  // namespace zk5
