#pragma once

#include <cstddef>
#include <string_view>

namespace zk5 {

// Where the file name starts in a path: after its last "/" or "\" (paths
// written on Windows are read here too).
inline std::size_t FileNameStart(std::string_view path) {
  const std::size_t last_separator = path.find_last_of("/\\");
  return last_separator == std::string_view::npos ? 0 : last_separator + 1;
}

}  // namespace zk5
