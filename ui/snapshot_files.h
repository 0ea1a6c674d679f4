#pragma once

// The files of a window snapshot and the outside converter that turns its
// BMP into a PNG. Where snapshots go is a setting
// (settings/snapshot_settings.h).

#include <string>
#include <vector>

namespace zk5 {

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
