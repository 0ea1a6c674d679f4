#pragma once

// Where window snapshots go and whether the snapshot button is shown, as
// conf.ini beside the program sets them (IMAGE_PATH, SCREENSHOT). The
// SCREENSHOT value "yes" is read without regard to letter case; the
// IMAGE_PATH value keeps its case (folder names are case-sensitive here) and
// is used as a prefix with nothing added.

#include <string>
#include <string_view>
#include <vector>

#include "input/configuration_file.h"

namespace zk5 {

struct SnapshotSettings {
  std::string image_path;  // prefix of snapshot file names
  bool button_shown = true;
};

// The settings before conf.ini: snapshots beside the program.
SnapshotSettings DefaultSnapshotSettings(const std::string& program_dir);

void ApplyConfigurationLine(std::string_view line, SnapshotSettings& settings);
void ApplySetting(const ConfigurationSetting& setting, SnapshotSettings& settings);

// Applies every line of conf.ini in `program_dir`; a missing or unreadable
// file changes nothing.
void ReadConfiguration(const std::string& program_dir, SnapshotSettings& settings);

// A snapshot's files: the BMP is the image path followed by "zabrelk5_" and
// the capture's file name, with every "kss" of that part replaced by "bmp";
// the PNG the status line names has every "bmp" of that part replaced by
// "png". The converter writes its PNG beside the BMP under the BMP's name
// with the extension ".png" (added where the name has none): for a BMP
// "zabrelk5_pass.txt" the status names "zabrelk5_pass.txt", the converter
// writes "zabrelk5_pass.png".
struct SnapshotPaths {
  std::string bmp;
  std::string png;
  std::string converter_output;
};
SnapshotPaths SnapshotPathsFor(const std::string& image_path, const std::string& input_path);

// The outside converter and its arguments: the BMP path is one argument,
// whatever it holds.
inline constexpr char kConverterProgram[] = "nconvert";
std::vector<std::string> ConverterArguments(const std::string& bmp_path);

}  // namespace zk5
