#pragma once

#include <span>
#include <string>
#include <vector>

#include "input/load_listener.h"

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
  long long size_at_open_ = -1;  // of a regular file; -1 for pipes and devices
  long long consumed_ = 0;
  bool ended_ = false;
};

enum class FileRead { kUnopened, kStopped, kToTheEnd };

// Reads a whole file for a reader: tells the listener of every block and
// hands it to `consume` with an event pass after it. A load the listener
// stops ends after the current block.
template <class Consume>
FileRead ReadCaptureFile(const std::string& path, LoadListener& listener, std::vector<char>& block_buffer,
                         Consume&& consume) {
  CaptureFile file(path);
  if (!file.IsOpen()) return FileRead::kUnopened;
  for (auto block = file.NextBlock(block_buffer); !block.empty(); block = file.NextBlock(block_buffer)) {
    listener.BlockRead(block.size());
    consume(block);
    listener.PassPendingEvents();
    if (listener.StopRequested()) return FileRead::kStopped;
  }
  return FileRead::kToTheEnd;
}

// The frame of both readers: reads the file as ReadCaptureFile does, then
// runs `at_end` and tells the listener that the file is finished. A file
// that cannot be opened is finished at once (false); a load the listener
// stops ends without finishing the file.
template <class Consume, class AtEnd>
bool ReadCaptureBlocks(const std::string& path, LoadListener& listener, std::vector<char>& block_buffer,
                       Consume&& consume, AtEnd&& at_end) {
  const FileRead read = ReadCaptureFile(path, listener, block_buffer, consume);
  if (read == FileRead::kStopped) return true;
  if (read == FileRead::kToTheEnd) at_end();
  listener.FileFinished();
  return read != FileRead::kUnopened;
}

}  // namespace zk5
