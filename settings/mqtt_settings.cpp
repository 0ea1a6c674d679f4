#include "settings/mqtt_settings.h"

#include "settings/forwarding_settings.h"
#include "settings/influx_station_setting.h"

namespace zk5 {

MqttChoice MqttChoiceFrom(const std::vector<ConfigurationSetting>& settings) {
  return {EqualsIgnoringCase(LastValueOf(settings, kMqttKey).value_or("no"), "yes"),
          LastValueOf(settings, kMqttUrlKey).value_or("")};
}

std::vector<ConfigurationSetting> ConfigurationOf(const MqttChoice& choice) {
  return {{std::string(kMqttUrlKey), choice.url}, {std::string(kMqttKey), choice.publish ? "yes" : "no"}};
}

std::string MqttStationFrom(const std::vector<ConfigurationSetting>& settings) {
  const std::string station = InfluxStationFrom(settings).name;
  return station.empty() ? SidsSettingsFrom(settings).callsign : station;
}

std::optional<MqttTarget> MqttTargetFrom(std::string_view url, const std::vector<ConfigurationSetting>& settings) {
  std::optional<MqttTarget> target = ParseMqttUrl(url);
  if (target && target->prefix.empty()) target->prefix = DefaultMqttPrefix(MqttStationFrom(settings));
  return target;
}

}  // namespace zk5
