/*
 * Writes each appended text whole to a file or to standard output, looping on short writes and
 * EINTR. On any other error it cuts an owned file back to whole_size_, the end of the last
 * complete append, and returns strerror's text.
 */
#include "export/whole_lines_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zk5 {

WholeLinesFile::WholeLinesFile(const std::string& path) {
  if (path == "-") {
    descriptor_ = STDOUT_FILENO;
    return;
  }
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  owns_descriptor_ = descriptor_ >= 0;
}

WholeLinesFile::~WholeLinesFile() {
  if (owns_descriptor_) ::close(descriptor_);
}

std::string WholeLinesFile::Append(std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(descriptor_, text.data() + written, text.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      std::string reason = std::strerror(errno);
      // Standard output is never owned, so it is never cut back.
      if (owns_descriptor_ && ::ftruncate(descriptor_, whole_size_) == 0) ::lseek(descriptor_, whole_size_, SEEK_SET);
      return reason;
    }
  }
  whole_size_ += static_cast<long long>(text.size());
  return {};
}

}  // namespace zk5
