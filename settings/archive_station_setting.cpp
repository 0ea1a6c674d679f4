#include "settings/archive_station_setting.h"

namespace zk5 {

std::string ArchiveStationFrom(const std::vector<ConfigurationSetting>& settings) {
  for (const char* key : {"STATION", "CALLSIGN"}) {
    if (const std::optional<std::string> name = LastValueOf(settings, key); name && !name->empty()) return *name;
  }
  return "";
}

}  // namespace zk5
