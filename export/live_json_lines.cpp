#include "export/live_json_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/json_lines.h"

namespace zk5 {

LiveJsonLines::LiveJsonLines(const std::string& path, Notice notice) : path_(path), notice_(std::move(notice)) {
  if (path == "-") {
    descriptor_ = STDOUT_FILENO;
    return;
  }
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  owns_descriptor_ = descriptor_ >= 0;
}

LiveJsonLines::~LiveJsonLines() {
  if (owns_descriptor_) ::close(descriptor_);
}

void LiveJsonLines::WriteDue(const RecordStore& store, bool last_try) {
  const DueRecords::Range due = due_.Due(store.RecordCount());
  if (!IsOpen() || due.Empty()) return;
  if (failing_ && !last_try && std::chrono::steady_clock::now() - last_failure_ < kRetryInterval) return;
  line_.clear();
  for (int r = due.first; r <= due.last; ++r) AppendJsonRecord(r, store.RecordAt(r), line_);
  if (!WriteWhole(line_)) {
    due_.NotWritten(due);
    return;
  }
  due_.Written(due);
  if (failing_ && notice_) notice_(path_ + " is written again, no record lost");
  failing_ = false;
}

// Writes all of `text`, or cuts the file back to where it was: a line is in
// the file whole or not at all.
bool LiveJsonLines::WriteWhole(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(descriptor_, text.data() + written, text.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      const std::string reason = std::strerror(errno);
      if (owns_descriptor_ && ::ftruncate(descriptor_, whole_size_) == 0) ::lseek(descriptor_, whole_size_, SEEK_SET);
      if (!failing_ && notice_) notice_(path_ + " could not be written (" + reason + "): records wait in the store");
      failing_ = true;
      last_failure_ = std::chrono::steady_clock::now();
      return false;
    }
  }
  whole_size_ += static_cast<long long>(text.size());
  return true;
}

}  // namespace zk5
