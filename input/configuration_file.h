#pragma once

// conf.ini beside the program: one setting a line, "KEY = value".
//
//   # snapshot settings
//   IMAGE_PATH = /home/ann/snaps/
//   SCREENSHOT = yes
//
// Empty lines and lines whose very first character is "#" are skipped, as
// are lines without "="; a line is split at its first "=", and key and value
// are trimmed of blanks. Keys are read without regard to letter case; values
// keep theirs. When a key occurs more than once, the last line wins.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk5 {

struct ConfigurationSetting {
  std::string key;  // upper case
  std::string value;
};

std::optional<ConfigurationSetting> ParseConfigurationLine(std::string_view line);

// Every setting of the file in file order; none when the file is missing or
// unreadable. Lines may end with CR LF or LF.
std::vector<ConfigurationSetting> ReadConfigurationFile(const std::string& path);

// True when the texts differ at most in the letter case of ASCII letters.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The value of the key's last line, if any.
std::optional<std::string> LastValueOf(const std::vector<ConfigurationSetting>& settings, std::string_view key);

// Sets keys in the file and keeps every other line as it is: the last line of
// a key is replaced by "KEY=value", a key without a line gets one at the end.
// The file is replaced whole or not at all; false when it could not be written.
bool WriteConfigurationSettings(const std::string& path, const std::vector<ConfigurationSetting>& settings);

}  // namespace zk5
