#include "export/export_path.h"

namespace zk5 {

std::size_t FileNameStart(std::string_view path) {
  const std::size_t last_separator = path.find_last_of("/\\");
  return last_separator == std::string_view::npos ? 0 : last_separator + 1;
}

std::string ExportPath(std::string_view input_path, std::string_view extension) {
  const std::size_t dot = input_path.find('.', FileNameStart(input_path));
  std::string path(input_path.substr(0, dot));
  path += extension;
  return path;
}

}  // namespace zk5
