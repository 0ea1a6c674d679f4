#include "settings/archive_settings.h"

#include <filesystem>

namespace zk5 {
namespace {

constexpr char kArchivePathKey[] = "ARCHIVE";
constexpr char kLiveRunsKey[] = "ARCHIVE_LIVE";
constexpr char kLoadedFilesKey[] = "ARCHIVE_LOADS";
constexpr char kDefaultArchiveName[] = "station.zk5";

bool SwitchOf(const std::vector<ConfigurationSetting>& settings, const char* key, bool otherwise) {
  const std::optional<std::string> value = LastValueOf(settings, key);
  if (!value) return otherwise;
  return otherwise ? !EqualsIgnoringCase(*value, "no") : EqualsIgnoringCase(*value, "yes");
}

}  // namespace

ArchiveSettings ArchiveSettingsFrom(const std::vector<ConfigurationSetting>& settings, const std::string& conf_dir) {
  ArchiveSettings archive;
  const std::optional<std::string> path = LastValueOf(settings, kArchivePathKey);
  archive.path = path && !path->empty() ? *path : (std::filesystem::path(conf_dir) / kDefaultArchiveName).string();
  archive.live_runs = SwitchOf(settings, kLiveRunsKey, true);
  archive.loaded_files = SwitchOf(settings, kLoadedFilesKey, false);
  return archive;
}

std::vector<ConfigurationSetting> ConfigurationOfArchiveSwitch(ArchiveSwitch which, bool on) {
  return {{which == ArchiveSwitch::kLiveRuns ? kLiveRunsKey : kLoadedFilesKey, on ? "yes" : "no"}};
}

}  // namespace zk5
