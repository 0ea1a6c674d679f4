#pragma once

// Where conf.ini lies: in the program's folder. Its lines are read and
// written by input/configuration_file.h; each group of settings in this
// folder knows its own keys, their defaults and what makes a value unfit.

#include <QString>
#include <string>

namespace zk5 {

// conf.ini in `folder`, a path in the file system's encoding.
std::string ConfIniPath(const std::string& folder);
// conf.ini in `folder` as Qt names it, encoded for the file system
// (QFile::encodeName) whatever the locale's encoding.
std::string ConfIniPath(const QString& folder);
// conf.ini beside the running program.
std::string ConfIniBesideProgram();

}  // namespace zk5
