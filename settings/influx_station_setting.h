#pragma once

// The station that tags zabrel-decode's InfluxDB lines, as conf.ini names it:
//
//   STATION = DK0XY
//
// None when the key is missing. Whether it can tag the lines is
// StationProblem's to say (export/influx_lines.h).

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct InfluxStation {
  std::string name;

  bool operator==(const InfluxStation&) const = default;
};

InfluxStation InfluxStationFrom(const std::vector<ConfigurationSetting>& settings);

// The line that names the station, for WriteConfigurationSettings.
std::vector<ConfigurationSetting> ConfigurationOf(const InfluxStation& station);

}  // namespace zk5
