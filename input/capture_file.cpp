#include "input/capture_file.h"

#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zk5 {
namespace {

// The operating system's file calls, the only ones this file makes. Both
// kinds of system read a pipe in whatever pieces it delivers, which a
// buffered std::fread would not (it waits for a whole block).
#ifdef _WIN32
using FileSize = __int64;
int OpenFile(const std::string& path) { return ::_open(path.c_str(), _O_RDONLY | _O_BINARY); }
bool StatFile(int fd, bool& is_folder, bool& is_regular, FileSize& size) {
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0) return false;
  is_folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
  is_regular = (info.st_mode & _S_IFMT) == _S_IFREG;
  size = info.st_size;
  return true;
}
long long ReadFile(int fd, char* buffer, std::size_t size) { return ::_read(fd, buffer, static_cast<unsigned>(size)); }
void CloseFile(int fd) { ::_close(fd); }
#else
using FileSize = off_t;
int OpenFile(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
bool StatFile(int fd, bool& is_folder, bool& is_regular, FileSize& size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  is_folder = S_ISDIR(info.st_mode);
  is_regular = S_ISREG(info.st_mode);
  size = info.st_size;
  return true;
}
long long ReadFile(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
void CloseFile(int fd) { ::close(fd); }
#endif

}  // namespace

CaptureFile::CaptureFile(const std::string& path) {
  fd_ = OpenFile(path);
  if (fd_ < 0) return;
  bool is_folder = false;
  bool is_regular = false;
  FileSize size = 0;
  if (!StatFile(fd_, is_folder, is_regular, size) || is_folder) {
    CloseFile(fd_);
    fd_ = -1;
    return;
  }
  if (is_regular) size_at_open_ = size;
}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) CloseFile(fd_);
}

std::span<const char> CaptureFile::NextBlock(std::vector<char>& buffer) {
  if (fd_ < 0 || ended_) return {};
  buffer.resize(kBlockSize);
  long long n;
  do {
    n = ReadFile(fd_, buffer.data(), buffer.size());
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
