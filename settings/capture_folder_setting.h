#pragma once

// Where the window's live runs are recorded, as conf.ini keeps it:
//
//   CAPTURE_PATH = /home/ann/captures
//
// A missing or empty value leaves the default: "captures" in the user's data
// folder.

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct CaptureFolder {
  std::string path;  // in the file system's encoding

  bool operator==(const CaptureFolder&) const = default;
};

CaptureFolder DefaultCaptureFolder();

CaptureFolder CaptureFolderFrom(const std::vector<ConfigurationSetting>& settings, const CaptureFolder& default_folder);

// The line that names the folder, for WriteConfigurationSettings.
std::vector<ConfigurationSetting> ConfigurationOf(const CaptureFolder& folder);

}  // namespace zk5
