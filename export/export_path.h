#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk5 {

// Where an export of a capture goes: beside the capture, under its file name
// up to the name's first "." and then the new extension (".csv", ".tlm").
// A "." in a folder name is not a cut, and a file name without any "." gets
// the extension appended:
//   D:\sat\pass.1.txt           -> D:\sat\pass.csv
//   /home/ann/data.old/pass0412 -> /home/ann/data.old/pass0412.csv
// Both "/" and "\" separate folders.
std::string ExportPath(std::string_view input_path, std::string_view extension);

// What an export is named after: the capture read last, and every file of the
// batch it was read with. No export may replace one of those files (a SatNOGS
// export is itself a "*.csv").
struct ExportSource {
  // A single capture.
  ExportSource(std::string input) : input_path(std::move(input)), batch_files{input_path} {}
  ExportSource(const char* input) : ExportSource(std::string(input)) {}
  ExportSource(std::string input, std::vector<std::string> batch)
      : input_path(std::move(input)), batch_files(std::move(batch)) {}

  std::string input_path;  // empty before the first load
  std::vector<std::string> batch_files;
};

// ExportPath, unless that names a file of the batch: then the name says what
// the export is, "_" and `what` before the extension (pass.csv -> pass_table.csv,
// pass_times.csv -> pass_table_times.csv), with a number after `what` while
// that too is a file of the batch (pass_table2.csv).
std::string ExportPathOutsideBatch(const ExportSource& source, std::string_view extension, std::string_view what);

// True when `path` is one of `files`: the same file on disk, whatever the
// spelling of its path.
bool IsOneOf(const std::string& path, const std::vector<std::string>& files);

}  // namespace zk5
