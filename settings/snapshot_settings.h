#pragma once

// Where window snapshots go and whether the snapshot button is shown, as
// conf.ini sets them:
//
//   IMAGE_PATH = /home/ann/snaps/
//   SCREENSHOT = yes
//
// The SCREENSHOT value "yes" is read without regard to letter case, any
// other value hides the button; the IMAGE_PATH value keeps its case (folder
// names are case-sensitive here) and is used as a prefix with nothing added.

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct SnapshotSettings {
  std::string image_path;  // prefix of snapshot file names
  bool button_shown = true;

  bool operator==(const SnapshotSettings&) const = default;
};

// The settings before conf.ini: snapshots beside the program.
SnapshotSettings DefaultSnapshotSettings(const std::string& program_dir);

// `defaults` with what conf.ini's settings set.
SnapshotSettings SnapshotSettingsFrom(const std::vector<ConfigurationSetting>& settings,
                                      const SnapshotSettings& defaults);

// The settings as conf.ini lines, for WriteConfigurationSettings.
std::vector<ConfigurationSetting> ConfigurationOf(const SnapshotSettings& settings);

}  // namespace zk5
