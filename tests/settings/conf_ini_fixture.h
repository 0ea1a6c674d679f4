#pragma once

// conf.ini files for the tests of the settings groups.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "input/configuration_file.h"
#include "tests/input/input_fixtures.h"

namespace zk5::fixtures {

// The lines of a conf.ini before a group is written into it.
inline constexpr char kOtherLines[] = "# station\nOTHER = kept\n";

// The settings of one conf.ini line; none for a line that sets nothing.
inline std::vector<ConfigurationSetting> SettingsOfLine(std::string_view line) {
  if (std::optional<ConfigurationSetting> setting = ParseConfigurationLine(line)) return {std::move(*setting)};
  return {};
}

// A conf.ini holding kOtherLines after `lines` were written into it.
struct WrittenConfIni {
  std::string bytes;
  std::vector<ConfigurationSetting> settings;  // as read back
};

inline WrittenConfIni WriteIntoConfIni(const std::vector<ConfigurationSetting>& lines) {
  TempDir dir;
  const std::string path = dir.Write("conf.ini", kOtherLines);
  EXPECT_TRUE(WriteConfigurationSettings(path, lines));
  std::ifstream file(path, std::ios::binary);
  return {std::string(std::istreambuf_iterator<char>(file), {}), ReadConfigurationFile(path)};
}

}  // namespace zk5::fixtures
