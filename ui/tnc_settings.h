#pragma once

// The TNC the window connected to last and where live runs are recorded, as
// conf.ini keeps them:
//
//   TNC_LINK = TCP            (or SERIAL)
//   TNC_HOST = 127.0.0.1
//   TNC_PORT = 8001
//   TNC_DEVICE = /dev/ttyUSB0
//   TNC_BAUD = 9600
//   CAPTURE_PATH = /home/ann/captures
//
// A missing or unreadable value leaves its default.

#include <string>
#include <vector>

#include "input/configuration_file.h"
#include "input/tnc_link.h"

namespace zk5 {

struct TncSettings {
  TncAddress address;
  std::string capture_folder;
};

TncSettings TncSettingsFrom(const std::vector<ConfigurationSetting>& settings,
                            const std::string& default_capture_folder);

// The lines that remember the address (the capture folder is only read).
std::vector<ConfigurationSetting> AddressSettings(const TncAddress& address);

}  // namespace zk5
