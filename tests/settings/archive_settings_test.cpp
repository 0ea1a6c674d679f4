#include "settings/archive_settings.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

// Live runs are archived unless the user says no; loaded files only when
// the user says yes.
TEST(ArchiveSettingsFrom, StationZk5BesideConfIniLiveRunsInLoadedFilesOnlyWhenAsked) {
  const struct {
    std::vector<ConfigurationSetting> settings;
    ArchiveSettings archive;
  } cases[] = {
      {{}, {"/opt/zk5/station.zk5", true, false}},
      {{{"ARCHIVE", "/data/mission.zk5"}}, {"/data/mission.zk5", true, false}},
      {{{"ARCHIVE", ""}}, {"/opt/zk5/station.zk5", true, false}},
      {{{"ARCHIVE_LIVE", "no"}}, {"/opt/zk5/station.zk5", false, false}},
      {{{"ARCHIVE_LIVE", "No"}}, {"/opt/zk5/station.zk5", false, false}},
      {{{"ARCHIVE_LIVE", ""}}, {"/opt/zk5/station.zk5", true, false}},
      {{{"ARCHIVE_LIVE", "no"}, {"ARCHIVE_LIVE", "yes"}}, {"/opt/zk5/station.zk5", true, false}},
      {{{"ARCHIVE_LOADS", "yes"}}, {"/opt/zk5/station.zk5", true, true}},
      {{{"ARCHIVE_LOADS", "YES"}}, {"/opt/zk5/station.zk5", true, true}},
      {{{"ARCHIVE_LOADS", ""}}, {"/opt/zk5/station.zk5", true, false}},
      {{{"ARCHIVE_LOADS", "yes"}, {"ARCHIVE_LOADS", "no"}}, {"/opt/zk5/station.zk5", true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchiveSettingsFrom(c.settings, "/opt/zk5"), c.archive);
}

// Each switch is written and read back without touching the other; the
// path the user wrote stays.
TEST(ArchiveSettingsFrom, TheSwitchWrittenIsTheSwitchReadAndThePathStays) {
  for (const bool on : {false, true}) {
    const fixtures::WrittenConfIni live =
        fixtures::WriteIntoConfIni(ConfigurationOfArchiveSwitch(ArchiveSwitch::kLiveRuns, on));
    EXPECT_EQ(ArchiveSettingsFrom(live.settings, "/opt/zk5"), (ArchiveSettings{"/opt/zk5/station.zk5", on, false}))
        << live.bytes;
    const fixtures::WrittenConfIni loads =
        fixtures::WriteIntoConfIni(ConfigurationOfArchiveSwitch(ArchiveSwitch::kLoadedFiles, on));
    EXPECT_EQ(ArchiveSettingsFrom(loads.settings, "/opt/zk5"), (ArchiveSettings{"/opt/zk5/station.zk5", true, on}))
        << loads.bytes;
  }
  EXPECT_EQ(ArchiveSettingsFrom(fixtures::SettingsOfLine("ARCHIVE = /data/my mission.zk5"), "/x").path,
            "/data/my mission.zk5");
}

}  // namespace
}  // namespace zk5
