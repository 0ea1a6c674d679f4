#pragma once

// The window's MQTT publishing as conf.ini keeps it, and the station that
// names the default topic prefix:
//
//   MQTT_URL = mqtt://station:secret@broker.example:1883/zabrelk5/DK0XY
//   MQTT     = yes          (in any letter case; anything else is no)
//
// Without a prefix in the URL the topics start with "zabrelk5/STATION", the
// station being STATION of conf.ini, else its CALLSIGN (DefaultMqttPrefix).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/mqtt_publisher.h"
#include "input/configuration_file.h"

namespace zk5 {

inline constexpr std::string_view kMqttUrlKey = "MQTT_URL";
inline constexpr std::string_view kMqttKey = "MQTT";

// The window's choice: publish its live runs to the broker of `url`.
// Publishing is off unless MQTT says yes.
struct MqttChoice {
  bool publish = false;
  std::string url;

  bool operator==(const MqttChoice&) const = default;
};

MqttChoice MqttChoiceFrom(const std::vector<ConfigurationSetting>& settings);
std::vector<ConfigurationSetting> ConfigurationOf(const MqttChoice& choice);

// STATION, else CALLSIGN, else empty.
std::string MqttStationFrom(const std::vector<ConfigurationSetting>& settings);

// The target `url` names, with the default prefix of the settings' station
// when it names none; nullopt when `url` is no MQTT URL (ParseMqttUrl).
std::optional<MqttTarget> MqttTargetFrom(std::string_view url, const std::vector<ConfigurationSetting>& settings);

}  // namespace zk5
