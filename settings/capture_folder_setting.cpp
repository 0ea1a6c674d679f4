#include "settings/capture_folder_setting.h"

#include <QFile>
#include <QStandardPaths>

namespace zk5 {
namespace {

constexpr char kCapturePathKey[] = "CAPTURE_PATH";

}  // namespace

CaptureFolder DefaultCaptureFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return {QFile::encodeName(data + "/captures").toStdString()};
}

CaptureFolder CaptureFolderFrom(const std::vector<ConfigurationSetting>& settings,
                                const CaptureFolder& default_folder) {
  const std::optional<std::string> path = LastValueOf(settings, kCapturePathKey);
  if (!path || path->empty()) return default_folder;
  return {*path};
}

std::vector<ConfigurationSetting> ConfigurationOf(const CaptureFolder& folder) {
  return {{kCapturePathKey, folder.path}};
}

}  // namespace zk5
