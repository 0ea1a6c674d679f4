#pragma once

#include <string>
#include <string_view>

namespace zk5 {

// The status-line texts of an export.
inline constexpr std::string_view kNoInputFile = "no input file";

inline std::string ExportStatus(const std::string& path, bool written) {
  return path + (written ? " has been written" : " could not be written");
}

}  // namespace zk5
