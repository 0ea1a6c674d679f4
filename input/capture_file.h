#pragma once

#include <span>
#include <string>
#include <vector>

namespace zk5 {

// A capture file read front to back in large blocks.
class CaptureFile {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;

  // Opens a file for reading; IsOpen() tells whether that worked. A folder is
  // not a capture file and is not opened.
  explicit CaptureFile(const std::string& path);
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // The next block of the file, read into `buffer`; empty at the end of the
  // file. A read error ends the file as if its end had been reached.
  std::span<const char> NextBlock(std::vector<char>& buffer);

 private:
  int fd_ = -1;
};

}  // namespace zk5
