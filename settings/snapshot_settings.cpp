#include "settings/snapshot_settings.h"

namespace zk5 {
namespace {

constexpr char kImagePathKey[] = "IMAGE_PATH";
constexpr char kScreenshotKey[] = "SCREENSHOT";

}  // namespace

SnapshotSettings DefaultSnapshotSettings(const std::string& program_dir) { return {program_dir + "/", true}; }

SnapshotSettings SnapshotSettingsFrom(const std::vector<ConfigurationSetting>& settings,
                                      const SnapshotSettings& defaults) {
  SnapshotSettings snapshot = defaults;
  if (std::optional<std::string> image_path = LastValueOf(settings, kImagePathKey)) {
    snapshot.image_path = std::move(*image_path);
  }
  if (const std::optional<std::string> screenshot = LastValueOf(settings, kScreenshotKey)) {
    snapshot.button_shown = EqualsIgnoringCase(*screenshot, "YES");
  }
  return snapshot;
}

std::vector<ConfigurationSetting> ConfigurationOf(const SnapshotSettings& settings) {
  return {{kImagePathKey, settings.image_path}, {kScreenshotKey, settings.button_shown ? "yes" : "no"}};
}

}  // namespace zk5
