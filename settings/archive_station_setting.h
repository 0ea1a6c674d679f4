#pragma once

// The station the archive keeps this station's frames under (a live run's,
// a timestamped KISS capture's): conf.ini's STATION, else its CALLSIGN (the
// one SIDS reports carry), else none (""), an unknown station.

#include <string>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

std::string ArchiveStationFrom(const std::vector<ConfigurationSetting>& settings);

}  // namespace zk5
