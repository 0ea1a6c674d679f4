#include "settings/capture_folder_setting.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

TEST(CaptureFolderFrom, TheFolderNamedElseTheDefault) {
  const CaptureFolder fallback{"/home/ann/.local/share/zk5/captures"};
  const struct {
    std::vector<ConfigurationSetting> settings;
    std::string path;
  } cases[] = {
      {{}, fallback.path},
      {{{"CAPTURE_PATH", ""}}, fallback.path},
      {{{"CAPTURE_PATH", "/srv/Captures"}}, "/srv/Captures"},
      {{{"CAPTURE_PATH", "/one"}, {"CAPTURE_PATH", "/two"}}, "/two"},
      {{{"CAPTURE_PATH", "/one"}, {"CAPTURE_PATH", ""}}, fallback.path},
      {{{"IMAGE_PATH", "/snaps"}}, fallback.path},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureFolderFrom(c.settings, fallback).path, c.path);
}

TEST(CaptureFolderFrom, TheDefaultIsInTheUsersDataFolder) {
  EXPECT_TRUE(DefaultCaptureFolder().path.ends_with("/captures")) << DefaultCaptureFolder().path;
}

TEST(CaptureFolderSetting, WrittenAfterTheOtherLinesAndReadBack) {
  const CaptureFolder folder{"/srv/zabrel k5/captures"};
  const fixtures::WrittenConfIni conf = fixtures::WriteIntoConfIni(ConfigurationOf(folder));
  EXPECT_EQ(conf.bytes, std::string(fixtures::kOtherLines) + "CAPTURE_PATH=/srv/zabrel k5/captures\n");
  EXPECT_EQ(CaptureFolderFrom(conf.settings, CaptureFolder{"/elsewhere"}), folder);
}

}  // namespace
}  // namespace zk5
