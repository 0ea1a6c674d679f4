/*
 * Reads snapshot settings from conf.ini in the program folder on top of the defaults, and derives
 * snapshot file paths and converter arguments. ReadConfiguration passes each line to
 * ApplyConfigurationLine after removing a trailing carriage return. ApplyConfigurationLine acts
 * only on the IMAGE_PATH and SCREENSHOT keys, and a later line overrides an earlier one.
 */
#include "ui/snapshot_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace zk5 {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  // Only spaces count as blanks, not tabs. A string of nothing but spaces gives an empty view.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Where the file name starts: after the last "/" or "\\".
std::size_t FileNameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The path with the extension of its file name replaced by (or, without one,
// followed by) `extension`.
std::string WithExtension(const std::string& path, std::string_view extension) {
  const std::size_t dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && dot >= FileNameStart(path);
  return (has_extension ? path.substr(0, dot) : path) + std::string(extension);
}

}  // namespace

// The defaults are the program folder with a trailing slash, and true.
SnapshotSettings DefaultSnapshotSettings(const std::string& program_dir) { return {program_dir + "/", true}; }

void ApplyConfigurationLine(std::string_view line, SnapshotSettings& settings) {
  // Empty lines, lines starting with '#' and lines without '=' change nothing. Keys match in any
  // case once spaces are trimmed.
  if (line.empty() || line.front() == '#') return;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string key = UpperCase(TrimBlanks(line.substr(0, equals)));
  const std::string_view value = TrimBlanks(line.substr(equals + 1));
  if (key == "IMAGE_PATH") {
    // The value is stored as written and later put directly in front of the BMP name, with no
    // separator added.
    settings.image_path = value;
  } else if (key == "SCREENSHOT") {
    // Any value other than "yes", in any case, such as "1" or "true", sets button_shown to false.
    settings.button_shown = UpperCase(value) == "YES";
  }
}

void ReadConfiguration(const std::string& program_dir, SnapshotSettings& settings) {
  // A missing or unreadable file gives no lines, so the settings stay as they were.
  std::ifstream file(program_dir + "/conf.ini");
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ApplyConfigurationLine(line, settings);
  }
}

SnapshotPaths SnapshotPathsFor(const std::string& image_path, const std::string& input_path) {
  const std::string bmp_name = ReplaceAll("zabrelk5_" + input_path.substr(FileNameStart(input_path)), "kss", "bmp");
  const std::string bmp = image_path + bmp_name;
  return {bmp, image_path + ReplaceAll(bmp_name, "bmp", "png"), WithExtension(bmp, ".png")};
}

std::vector<std::string> ConverterArguments(const std::string& bmp_path) {
  return {"-out", "png", "-transpcolor", "240", "240",    "240", "-colors", "256", "-crop",
          "1",    "1",   "718",          "658", "-quiet", "-D",  bmp_path};
}

}  // namespace zk5
