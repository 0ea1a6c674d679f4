#include "settings/archive_settings.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

TEST(ArchiveSettingsFrom, StationZk5BesideConfIniSwitchedOnUnlessTheUserSaysNo) {
  const struct {
    std::vector<ConfigurationSetting> settings;
    ArchiveSettings archive;
  } cases[] = {
      {{}, {"/opt/zk5/station.zk5", true}},
      {{{"ARCHIVE", "/data/mission.zk5"}}, {"/data/mission.zk5", true}},
      {{{"ARCHIVE", ""}}, {"/opt/zk5/station.zk5", true}},
      {{{"ARCHIVE_ON", "no"}}, {"/opt/zk5/station.zk5", false}},
      {{{"ARCHIVE_ON", "No"}}, {"/opt/zk5/station.zk5", false}},
      {{{"ARCHIVE_ON", "yes"}}, {"/opt/zk5/station.zk5", true}},
      {{{"ARCHIVE_ON", ""}}, {"/opt/zk5/station.zk5", true}},
      {{{"ARCHIVE_ON", "no"}, {"ARCHIVE_ON", "yes"}}, {"/opt/zk5/station.zk5", true}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchiveSettingsFrom(c.settings, "/opt/zk5"), c.archive);
}

// The switch is written and read back; the path the user wrote stays.
TEST(ArchiveSettingsFrom, TheSwitchWrittenIsTheSwitchReadAndThePathStays) {
  for (const bool on : {false, true}) {
    const fixtures::WrittenConfIni written = fixtures::WriteIntoConfIni(ConfigurationOfArchiveSwitch(on));
    EXPECT_EQ(ArchiveSettingsFrom(written.settings, "/opt/zk5").on, on) << written.bytes;
  }
  EXPECT_EQ(ArchiveSettingsFrom(fixtures::SettingsOfLine("ARCHIVE = /data/my mission.zk5"), "/x").path,
            "/data/my mission.zk5");
}

}  // namespace
}  // namespace zk5
