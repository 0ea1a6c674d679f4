#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <system_error>

namespace zk5 {

// A KISS capture that whole frames are appended to, and that never keeps
// part of a frame: a part left at its end would become a frame of garbage
// once the next frame's opening FEND closed it. Opening the file cuts off
// whatever follows the FEND that ends its last frame (a frame a crash or a
// full disk cut short); an append that cannot be written and synced whole is
// cut back off.
class WholeFrameFile {
 public:
  // Opens the file for reading and writing, made if missing, and cuts off
  // its unfinished frame.
  explicit WholeFrameFile(const std::string& path);
  ~WholeFrameFile();
  WholeFrameFile(const WholeFrameFile&) = delete;
  WholeFrameFile& operator=(const WholeFrameFile&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  // Why the file could not be opened; empty when it is open.
  std::error_code OpenError() const { return open_error_; }

  // Appends `frames` and syncs them to the disk. On failure the file is cut
  // back to the frames it held before (or will be, before the next append,
  // should even the cut fail), and the system's error is returned.
  std::error_code Append(std::string_view frames);

 private:
  std::error_code CutToWholeFrames();

  int descriptor_ = -1;
  std::error_code open_error_;
  off_t whole_size_ = 0;      // the bytes of whole frames at the start of the file
  bool cut_pending_ = false;  // bytes beyond whole_size_ may be in the file
};

}  // namespace zk5
