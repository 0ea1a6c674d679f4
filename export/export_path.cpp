#include "export/export_path.h"

#include "core/path_text.h"

namespace zk5 {

std::string ExportPath(std::string_view input_path, std::string_view extension) {
  const std::size_t dot = input_path.find('.', FileNameStart(input_path));
  std::string path(input_path.substr(0, dot));
  path += extension;
  return path;
}

}  // namespace zk5
