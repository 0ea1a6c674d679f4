#pragma once

// The window's archive (archive/archive.h), as conf.ini keeps it:
//
//   ARCHIVE       = /home/ann/station.zk5
//   ARCHIVE_LIVE  = yes
//   ARCHIVE_LOADS = no
//
// Without ARCHIVE the archive is station.zk5 beside conf.ini: the window
// writes conf.ini there already, so the folder is one the user can write,
// and it stays where it is when CAPTURE_PATH moves the recordings (a
// station's mission stays in one file).
//
// Two switches say what goes into it. What a live run receives is the
// station's own memory and is archived unless ARCHIVE_LIVE is "no" (any
// letter case). Files the user opens may be anybody's, so they are added
// only when ARCHIVE_LOADS is "yes".

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct ArchiveSettings {
  std::string path;  // in the file system's encoding
  bool live_runs = true;
  bool loaded_files = false;

  bool operator==(const ArchiveSettings&) const = default;
};

enum class ArchiveSwitch { kLiveRuns, kLoadedFiles };

// The settings `settings` hold; `conf_dir` is the folder of conf.ini.
ArchiveSettings ArchiveSettingsFrom(const std::vector<ConfigurationSetting>& settings, const std::string& conf_dir);

// The line that keeps a switch, for WriteConfigurationSettings: the path
// stays as the user wrote it.
std::vector<ConfigurationSetting> ConfigurationOfArchiveSwitch(ArchiveSwitch which, bool on);

}  // namespace zk5
