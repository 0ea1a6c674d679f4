#pragma once

#include <string>
#include <string_view>

namespace zk5 {

// Where an export of a capture goes: beside the capture, under its file name
// up to the name's first "." and then the new extension (".csv", ".tlm").
// A "." in a folder name is not a cut, and a file name without any "." gets
// the extension appended:
//   D:\sat\pass.1.txt           -> D:\sat\pass.csv
//   /home/ann/data.old/pass0412 -> /home/ann/data.old/pass0412.csv
// Both "/" and "\" separate folders.
std::string ExportPath(std::string_view input_path, std::string_view extension);

}  // namespace zk5
