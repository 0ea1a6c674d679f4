#pragma once

// The window's archive (archive/archive.h), as conf.ini keeps it:
//
//   ARCHIVE    = /home/ann/station.zk5
//   ARCHIVE_ON = yes
//
// Without ARCHIVE the archive is station.zk5 beside conf.ini: the window
// writes conf.ini there already, so the folder is one the user can write,
// and it stays where it is when CAPTURE_PATH moves the recordings (a
// station's mission stays in one file). ARCHIVE_ON is "no" (any letter case)
// to keep the archive switched off; any other value, or none, switches it
// on, so live runs are archived unless the user says otherwise.

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct ArchiveSettings {
  std::string path;  // in the file system's encoding
  bool on = true;

  bool operator==(const ArchiveSettings&) const = default;
};

// The settings `settings` hold; `conf_dir` is the folder of conf.ini.
ArchiveSettings ArchiveSettingsFrom(const std::vector<ConfigurationSetting>& settings, const std::string& conf_dir);

// The line that keeps the switch, for WriteConfigurationSettings: the path
// stays as the user wrote it.
std::vector<ConfigurationSetting> ConfigurationOfArchiveSwitch(bool on);

}  // namespace zk5
