#include "settings/archive_settings.h"

#include <filesystem>

namespace zk5 {
namespace {

constexpr char kArchivePathKey[] = "ARCHIVE";
constexpr char kArchiveSwitchKey[] = "ARCHIVE_ON";
constexpr char kDefaultArchiveName[] = "station.zk5";

}  // namespace

ArchiveSettings ArchiveSettingsFrom(const std::vector<ConfigurationSetting>& settings, const std::string& conf_dir) {
  ArchiveSettings archive;
  const std::optional<std::string> path = LastValueOf(settings, kArchivePathKey);
  archive.path = path && !path->empty() ? *path : (std::filesystem::path(conf_dir) / kDefaultArchiveName).string();
  const std::optional<std::string> on = LastValueOf(settings, kArchiveSwitchKey);
  archive.on = !on || !EqualsIgnoringCase(*on, "no");
  return archive;
}

std::vector<ConfigurationSetting> ConfigurationOfArchiveSwitch(bool on) {
  return {{kArchiveSwitchKey, on ? "yes" : "no"}};
}

}  // namespace zk5
