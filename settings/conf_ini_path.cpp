#include "settings/conf_ini_path.h"

#include <QCoreApplication>
#include <QFile>

namespace zk5 {

std::string ConfIniPath(const std::string& folder) { return folder + "/conf.ini"; }

std::string ConfIniPath(const QString& folder) { return ConfIniPath(QFile::encodeName(folder).toStdString()); }

std::string ConfIniBesideProgram() { return ConfIniPath(QCoreApplication::applicationDirPath()); }

}  // namespace zk5
