#include "settings/influx_station_setting.h"

namespace zk5 {
namespace {

constexpr char kStationKey[] = "STATION";

}  // namespace

InfluxStation InfluxStationFrom(const std::vector<ConfigurationSetting>& settings) {
  return {LastValueOf(settings, kStationKey).value_or("")};
}

std::vector<ConfigurationSetting> ConfigurationOf(const InfluxStation& station) {
  return {{kStationKey, station.name}};
}

}  // namespace zk5
