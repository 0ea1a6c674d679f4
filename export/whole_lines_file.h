#pragma once

#include <string>
#include <string_view>

namespace zk5 {

// A file a live run appends lines to as they come. Each append puts all of
// its text at the end of the file, or, where the file system refuses it (a
// full disk), cuts the file back to where it ended before: a reader never
// finds a line cut short.
class WholeLinesFile {
 public:
  // "-" is standard output; a file is created, or emptied, at once.
  explicit WholeLinesFile(const std::string& path);
  ~WholeLinesFile();
  WholeLinesFile(const WholeLinesFile&) = delete;
  WholeLinesFile& operator=(const WholeLinesFile&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }

  // Empty when all of `text` is written, else the reason it is not.
  std::string Append(std::string_view text);

 private:
  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  long long whole_size_ = 0;  // the file's bytes up to its last whole line
};

}  // namespace zk5
