/*
 * Derives a snapshot's BMP path, the PNG path the status line names and the converter's output
 * path from the image folder and the capture's path, and builds the converter's argument list.
 */
#include "ui/snapshot_files.h"

#include "core/path_text.h"

namespace zk5 {
namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so text that holds `from` is not scanned again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The path with the extension of its file name replaced by (or, without one,
// followed by) `extension`.
std::string WithExtension(const std::string& path, std::string_view extension) {
  const std::size_t dot = path.rfind('.');
  // A dot before the start of the file name belongs to a folder, so "d.x/pass" has no extension
  // and becomes "d.x/pass.png".
  const bool has_extension = dot != std::string::npos && dot >= FileNameStart(path);
  return (has_extension ? path.substr(0, dot) : path) + std::string(extension);
}

}  // namespace

SnapshotPaths SnapshotPathsFor(const std::string& image_path, const std::string& input_path) {
  const std::string bmp_name = ReplaceAll("zabrelk5_" + input_path.substr(FileNameStart(input_path)), "kss", "bmp");
  const std::string bmp = image_path + bmp_name;
  return {bmp, image_path + ReplaceAll(bmp_name, "bmp", "png"), WithExtension(bmp, ".png")};
}

std::vector<std::string> ConverterArguments(const std::string& bmp_path) {
  // The BMP path is the last element, one argument whatever spaces it holds.
  return {"-out", "png", "-transpcolor", "240", "240",    "240", "-colors", "256", "-crop",
          "1",    "1",   "718",          "658", "-quiet", "-D",  bmp_path};
}

}  // namespace zk5
