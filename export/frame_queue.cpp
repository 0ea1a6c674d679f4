#include "export/frame_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace zk5 {
namespace {

std::string FramesPath(const std::string& folder) { return folder + "/frames"; }
std::string SentPath(const std::string& folder) { return folder + "/sent"; }

// Writes all of `text` to the file descriptor and syncs it; false on any
// failure.
bool WriteAndSync(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return ::fsync(descriptor) == 0;
}

bool WriteFileAndSync(const std::string& path, const std::string& text, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool written = WriteAndSync(descriptor, text);
  return ::close(descriptor) == 0 && written;
}

// Syncs the folder, so that a rename or a new file in it survives a crash.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

bool ParseFrameLine(const std::string& line, QueuedFrame& frame) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  const auto [end, error] = std::from_chars(line.data(), line.data() + blank, frame.received_ms);
  if (error != std::errc{} || end != line.data() + blank) return false;
  frame.hex = line.substr(blank + 1);
  return true;
}

long ReadSentCount(const std::string& path) {
  std::ifstream file(path);
  long count = 0;
  return file >> count && count > 0 ? count : 0;
}

std::string FrameLine(const QueuedFrame& frame) { return std::to_string(frame.received_ms) + ' ' + frame.hex + '\n'; }

}  // namespace

std::string UpperHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

FrameQueue::FrameQueue(std::string folder) : folder_(std::move(folder)) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (Lock()) {
    Load();
  } else {
    persistent_ = false;
  }
}

FrameQueue::~FrameQueue() {
  if (lock_descriptor_ >= 0) ::close(lock_descriptor_);
}

bool FrameQueue::Lock() {
  lock_descriptor_ = ::open((folder_ + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_descriptor_ < 0) return false;
  if (::flock(lock_descriptor_, LOCK_EX | LOCK_NB) == 0) return true;
  in_use_elsewhere_ = errno == EWOULDBLOCK;
  ::close(lock_descriptor_);
  lock_descriptor_ = -1;
  return false;
}

void FrameQueue::Load() {
  std::ifstream file(FramesPath(folder_), std::ios::binary);
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  const std::size_t complete = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
  std::vector<QueuedFrame> lines;
  std::istringstream complete_lines(text.substr(0, complete));
  for (std::string line; std::getline(complete_lines, line);) {
    QueuedFrame frame;
    if (ParseFrameLine(line, frame)) lines.push_back(std::move(frame));
  }
  std::error_code error;
  if (complete < text.size()) std::filesystem::resize_file(FramesPath(folder_), complete, error);
  sent_lines_ = std::min<long>(ReadSentCount(SentPath(folder_)), static_cast<long>(lines.size()));
  frames_.assign(lines.begin() + sent_lines_, lines.end());
  persistent_ = WriteSentCount();
}

void FrameQueue::Append(const QueuedFrame& frame) {
  frames_.push_back(frame);
  if (persistent_) persistent_ = WriteFileAndSync(FramesPath(folder_), FrameLine(frame), O_APPEND);
}

void FrameQueue::DropFront() {
  frames_.pop_front();
  ++sent_lines_;
  if (!persistent_) return;
  if (frames_.empty()) {
    persistent_ = EmptyFramesFile();
    sent_lines_ = 0;
  }
  persistent_ = persistent_ && WriteSentCount();
}

bool FrameQueue::WriteSentCount() {
  const std::string temporary = SentPath(folder_) + ".new";
  if (!WriteFileAndSync(temporary, std::to_string(sent_lines_) + '\n', O_TRUNC)) return false;
  std::error_code error;
  std::filesystem::rename(temporary, SentPath(folder_), error);
  SyncFolder(folder_);
  return !error;
}

bool FrameQueue::EmptyFramesFile() { return WriteFileAndSync(FramesPath(folder_), "", O_TRUNC); }

}  // namespace zk5
