#pragma once

// The SIDS settings (export/sids_report.h: their keys, and what makes them
// unfit to forward with) and the window's choice to forward its live runs, as
// conf.ini keeps them:
//
//   SIDS_URL  = https://db.satnogs.org/api/telemetry/   (this one unless given)
//   NORAD_ID  = 99999
//   CALLSIGN  = DK0XY
//   LONGITUDE = 8.95564E
//   LATITUDE  = 49.73145N
//   FORWARD   = yes          (in any letter case; anything else is no)

#include <string_view>
#include <vector>

#include "export/sids_report.h"
#include "input/configuration_file.h"

namespace zk5 {

// The settings conf.ini holds; missing ones are empty, the URL the SatNOGS
// database's unless given.
SidsSettings SidsSettingsFrom(const std::vector<ConfigurationSetting>& settings);

// The settings as conf.ini lines, for WriteConfigurationSettings.
std::vector<ConfigurationSetting> ConfigurationOf(const SidsSettings& settings);

// The window's choice: forward the frames of its live runs, with these
// settings. Forwarding is off unless FORWARD says yes.
inline constexpr std::string_view kForwardKey = "FORWARD";

struct ForwardingChoice {
  bool forward = false;
  SidsSettings settings;

  bool operator==(const ForwardingChoice&) const = default;
};

ForwardingChoice ForwardingChoiceFrom(const std::vector<ConfigurationSetting>& settings);
std::vector<ConfigurationSetting> ConfigurationOf(const ForwardingChoice& choice);

}  // namespace zk5
