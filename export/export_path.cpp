/*
 * Chooses where an export goes: beside the capture, named after it, and never onto a file already
 * loaded. ExportPathOutsideBatch starts from ExportPath and adds "_" with `what`, then a number,
 * until IsOneOf matches neither the batch nor the input.
 */
#include "export/export_path.h"

#include <filesystem>

#include "core/path_text.h"

namespace zk5 {

std::string ExportPath(std::string_view input_path, std::string_view extension) {
  // With no "." in the file name, find gives npos and substr keeps the whole path.
  const std::size_t dot = input_path.find('.', FileNameStart(input_path));
  std::string path(input_path.substr(0, dot));
  path += extension;
  return path;
}

bool IsOneOf(const std::string& path, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::error_code error;
    // The error_code form reports a path that does not exist yet as not equivalent instead of
    // throwing.
    if (std::filesystem::equivalent(path, file, error)) return true;
  }
  return false;
}

std::string ExportPathOutsideBatch(const ExportSource& source, std::string_view extension, std::string_view what) {
  std::string candidate_path = ExportPath(source.input_path, extension);
  const auto is_loaded = [&](const std::string& candidate) {
    return IsOneOf(candidate, source.batch_files) || IsOneOf(candidate, {source.input_path});
  };
  for (int number = 1; is_loaded(candidate_path); ++number) {
    std::string renamed = "_";
    renamed += what;
    if (number > 1) renamed += std::to_string(number);
    renamed += extension;
    candidate_path = ExportPath(source.input_path, renamed);
  }
  return candidate_path;
}

}  // namespace zk5
