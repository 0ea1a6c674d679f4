#pragma once

#include <string_view>

namespace zk5 {

// The text without the blanks (" ") it starts and ends with.
inline std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace zk5
