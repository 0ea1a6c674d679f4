#pragma once

#include <QString>
#include <filesystem>
#include <fstream>
#include <string>

namespace zk5::peers {

// A copy of zabrel-decode in `folder` (made if need be), beside a conf.ini
// holding `conf_ini`: the program reads the conf.ini beside it.
inline QString ProgramWithConfIni(const std::string& folder, const std::string& conf_ini) {
  std::filesystem::create_directories(folder);
  const std::string program = folder + "/zabrel-decode";
  std::filesystem::copy_file(ZABREL_DECODE, program, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(folder + "/conf.ini", std::ios::binary) << conf_ini;
  return QString::fromStdString(program);
}

}  // namespace zk5::peers
