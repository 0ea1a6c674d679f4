#include "export/export_path.h"

namespace zk5 {

std::string ExportPath(std::string_view input_path, std::string_view extension) {
  const std::size_t last_separator = input_path.find_last_of("/\\");
  const std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  const std::size_t dot = input_path.find('.', name_start);
  std::string path(input_path.substr(0, dot));
  path += extension;
  return path;
}

}  // namespace zk5
