#pragma once

// The TNC the window connected to last, as conf.ini keeps it:
//
//   TNC_LINK = TCP            (or SERIAL, in any letter case)
//   TNC_HOST = 127.0.0.1
//   TNC_PORT = 8001           1 to 65535
//   TNC_DEVICE = /dev/ttyUSB0
//   TNC_BAUD = 9600           1 to 100000000
//
// A missing, empty or unfit value leaves TncAddress's default.

#include <vector>

#include "input/configuration_file.h"
#include "input/tnc_link.h"

namespace zk5 {

TncAddress TncAddressFrom(const std::vector<ConfigurationSetting>& settings);

// The lines that remember the address, for WriteConfigurationSettings.
std::vector<ConfigurationSetting> ConfigurationOf(const TncAddress& address);

}  // namespace zk5
