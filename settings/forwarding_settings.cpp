#include "settings/forwarding_settings.h"

namespace zk5 {

SidsSettings SidsSettingsFrom(const std::vector<ConfigurationSetting>& settings) {
  return {LastValueOf(settings, kSidsUrlKey).value_or(std::string(kSatnogsTelemetryUrl)),
          LastValueOf(settings, kNoradIdKey).value_or(""), LastValueOf(settings, kCallsignKey).value_or(""),
          LastValueOf(settings, kLongitudeKey).value_or(""), LastValueOf(settings, kLatitudeKey).value_or("")};
}

std::vector<ConfigurationSetting> ConfigurationOf(const SidsSettings& settings) {
  return {{std::string(kSidsUrlKey), settings.url},
          {std::string(kNoradIdKey), settings.norad_id},
          {std::string(kCallsignKey), settings.callsign},
          {std::string(kLongitudeKey), settings.longitude},
          {std::string(kLatitudeKey), settings.latitude}};
}

ForwardingChoice ForwardingChoiceFrom(const std::vector<ConfigurationSetting>& settings) {
  return {EqualsIgnoringCase(LastValueOf(settings, kForwardKey).value_or("no"), "yes"), SidsSettingsFrom(settings)};
}

std::vector<ConfigurationSetting> ConfigurationOf(const ForwardingChoice& choice) {
  std::vector<ConfigurationSetting> lines = ConfigurationOf(choice.settings);
  lines.push_back({std::string(kForwardKey), choice.forward ? "yes" : "no"});
  return lines;
}

}  // namespace zk5
