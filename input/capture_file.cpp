#include "input/capture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zk5 {

CaptureFile::CaptureFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  if (S_ISREG(info.st_mode)) size_at_open_ = info.st_size;
}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::span<const char> CaptureFile::NextBlock(std::vector<char>& buffer) {
  if (fd_ < 0 || ended_) return {};
  buffer.resize(kBlockSize);
  ssize_t n;
  do {
    n = ::read(fd_, buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended_ = true;
    return {};
  }
  consumed_ += n;
  // A file read up to the size it had when opened, by a read that did not
  // fill the buffer, is at its end: one more read would only confirm it.
  if (consumed_ == size_at_open_ && static_cast<std::size_t>(n) < buffer.size()) ended_ = true;
  return {buffer.data(), static_cast<std::size_t>(n)};
}

}  // namespace zk5
