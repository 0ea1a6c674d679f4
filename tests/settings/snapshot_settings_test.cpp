#include "settings/snapshot_settings.h"

#include <gtest/gtest.h>

#include "settings/conf_ini_path.h"
#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

TEST(SnapshotSettingsFrom, OneLineTable) {
  struct Case {
    const char* line;
    const char* image_path;  // after the line, starting from "/prog/"
    bool button_shown;       // starting from hidden
  };
  const Case cases[] = {
      {"SCREENSHOT=NO", "/prog/", false},
      {"screenshot = Yes", "/prog/", true},
      {"SCREENSHOT=", "/prog/", false},
      {"SCREENSHOT = yes please", "/prog/", false},
      {"IMAGE_PATH=/home/ann/Snaps", "/home/ann/Snaps", false},  // case kept, nothing added
      {"image_path =  /a=b/images/  ", "/a=b/images/", false},   // split at the first "="
      {"#IMAGE_PATH=/x", "/prog/", false},
      {" #IMAGE_PATH=/x", "/prog/", false},  // key "#IMAGE_PATH": ignored
      {"IMAGE_PATH", "/prog/", false},
      {"", "/prog/", false},
      {"OTHER=1", "/prog/", false},
  };
  for (const Case& test : cases) {
    const SnapshotSettings settings =
        SnapshotSettingsFrom(fixtures::SettingsOfLine(test.line), SnapshotSettings{"/prog/", false});
    EXPECT_EQ(settings.image_path, test.image_path) << test.line;
    EXPECT_EQ(settings.button_shown, test.button_shown) << test.line;
  }
}

TEST(SnapshotSettingsFrom, LastLineWinsAndLineEndsMayBeCrLf) {
  TempDir dir;
  dir.Write("conf.ini", "#snapshot settings\r\nimage_path = /one/\r\nSCREENSHOT=no\r\nIMAGE_PATH=/two/\r\n");
  const SnapshotSettings settings =
      SnapshotSettingsFrom(ReadConfigurationFile(ConfIniPath(dir.PathOf(""))), DefaultSnapshotSettings(dir.PathOf("")));
  EXPECT_EQ(settings.image_path, "/two/");
  EXPECT_FALSE(settings.button_shown);

  TempDir without_conf_ini;
  const std::string program_dir = without_conf_ini.PathOf("");
  const SnapshotSettings defaults =
      SnapshotSettingsFrom(ReadConfigurationFile(ConfIniPath(program_dir)), DefaultSnapshotSettings(program_dir));
  EXPECT_EQ(defaults.image_path, program_dir + "/");
  EXPECT_TRUE(defaults.button_shown);
}

TEST(SnapshotSettings, WrittenAfterTheOtherLinesAndReadBack) {
  const struct {
    SnapshotSettings settings;
    std::string lines;
  } cases[] = {
      {{"/home/ann/Snaps/", true}, "IMAGE_PATH=/home/ann/Snaps/\nSCREENSHOT=yes\n"},
      {{"", false}, "IMAGE_PATH=\nSCREENSHOT=no\n"},
  };
  for (const auto& c : cases) {
    const fixtures::WrittenConfIni conf = fixtures::WriteIntoConfIni(ConfigurationOf(c.settings));
    EXPECT_EQ(conf.bytes, fixtures::kOtherLines + c.lines);
    EXPECT_EQ(SnapshotSettingsFrom(conf.settings, DefaultSnapshotSettings("/prog")), c.settings) << c.lines;
  }
}

}  // namespace
}  // namespace zk5
