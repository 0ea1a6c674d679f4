#pragma once

#include <string>
#include <string_view>

namespace zk5 {

// What an export did: the file it wrote, or tried to write, and whether that
// file is now in place. An export before the first load has no path and
// touches nothing.
struct ExportOutcome {
  std::string path;
  bool written = false;
  std::string reason;  // why it could not be written, when that is known

  static ExportOutcome NoInputFile() { return {}; }
  bool HadInputFile() const { return !path.empty(); }

  // The status line's text: "<path> has been written", "<path> could not be
  // written: <reason>", or "no input file".
  std::string StatusText() const {
    if (!HadInputFile()) return "no input file";
    if (written) return path + " has been written";
    return path + " could not be written" + (reason.empty() ? "" : ": " + reason);
  }
};

}  // namespace zk5
