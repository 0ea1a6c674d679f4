#include "export/frame_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace zk5 {
namespace {

// At most this many frames go into one write, so that the writer holds the
// lock only briefly while it gathers their lines.
constexpr std::size_t kFramesAWrite = 1000;

std::string FramesPath(const std::string& folder) { return folder + "/frames"; }
std::string SentPath(const std::string& folder) { return folder + "/sent"; }

// Writes all of `text`, going on after an interrupted or short write; the
// bytes written and 0, or the bytes written before the failure and its errno.
struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;
};

WriteOutcome WriteAll(const FrameQueue::WriteCall& write, int descriptor, const std::string& text) {
  WriteOutcome outcome;
  while (outcome.written < text.size()) {
    const ssize_t n = write(descriptor, text.data() + outcome.written, text.size() - outcome.written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      outcome.error = n < 0 ? errno : EIO;
      return outcome;
    }
    outcome.written += static_cast<std::size_t>(n);
  }
  return outcome;
}

// 0, or the errno of a failed fsync.
int Sync(int descriptor) {
  int result;
  do {
    result = ::fsync(descriptor);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// 0, or the errno of the first failure.
int WriteFileAndSync(const FrameQueue::WriteCall& write, const std::string& path, const std::string& text) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return errno;
  int error = WriteAll(write, descriptor, text).error;
  if (error == 0) error = Sync(descriptor);
  if (::close(descriptor) != 0 && error == 0) error = errno;
  return error;
}

// Syncs the folder, so that a rename or a new file in it survives a crash.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  Sync(descriptor);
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

void AppendFrameLine(const QueuedFrame& frame, std::string& lines) {
  lines += std::to_string(frame.received_ms);
  lines += ' ';
  lines += frame.hex;
  lines += '\n';
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

FrameQueue::FrameQueue(std::string folder, Options options) : folder_(std::move(folder)), options_(std::move(options)) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (Lock() && OpenFramesFile()) {
    Load();
  } else {
    persistent_ = false;
  }
  if (persistent_) writer_ = std::thread(&FrameQueue::WriteUntilFinished, this);
}

FrameQueue::~FrameQueue() {
  Finish();
  if (frames_descriptor_ >= 0) ::close(frames_descriptor_);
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

bool FrameQueue::OpenFramesFile() {
  frames_descriptor_ = ::open(FramesPath(folder_).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  return frames_descriptor_ >= 0;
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
  if (complete < text.size() && ::ftruncate(frames_descriptor_, static_cast<off_t>(complete)) != 0) {
    persistent_ = false;
    return;
  }
  file_bytes_ = static_cast<long long>(complete);
  lines_in_file_ = static_cast<long>(lines.size());
  sent_on_disk_ = ReadSentCount(SentPath(folder_));
  sent_lines_ = std::min(sent_on_disk_, lines_in_file_);
  frames_.assign(lines.begin() + sent_lines_, lines.end());
  on_disk_ = frames_.size();
}

void FrameQueue::Append(const QueuedFrame& frame) {
  {
    const std::lock_guard lock(mutex_);
    frames_.push_back(frame);
  }
  wake_.notify_one();
}

void FrameQueue::DropFront() {
  {
    const std::lock_guard lock(mutex_);
    frames_.pop_front();
    if (on_disk_ > 0) {
      --on_disk_;
      ++sent_lines_;
    } else if (writing_ > 0) {
      --writing_;
      ++taken_while_writing_;
    }
    // Otherwise the frame never reached the file, and now never will.
  }
  wake_.notify_one();
}

std::size_t FrameQueue::NotStored() const {
  const std::lock_guard lock(mutex_);
  return frames_.size() - on_disk_;
}

std::string FrameQueue::WriteError() const {
  const std::lock_guard lock(mutex_);
  return write_error_;
}

void FrameQueue::WaitForWriter() {
  if (!writer_.joinable()) return;
  std::unique_lock lock(mutex_);
  const long failures = failures_;
  written_.wait(lock, [&] { return !HasWorkLocked() || failures_ != failures; });
}

std::size_t FrameQueue::Finish() {
  if (writer_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    wake_.notify_one();
    writer_.join();
  }
  return NotStored();
}

// One step at a time, each chosen under the lock and carried out without it.
// After a failed step the writer waits a retry interval, whatever arrives
// meanwhile; once finishing, a failed step ends it.
void FrameQueue::WriteUntilFinished() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Step step = NextStepLocked();
    if (step.kind == Step::kNothing) {
      write_error_.clear();  // nothing is left that a failed write kept from the disk
      written_.notify_all();
      if (finishing_) return;
      wake_.wait(lock, [this] { return finishing_ || HasWorkLocked(); });
      continue;
    }
    lock.unlock();
    int error = 0;
    AppendOutcome appended;
    switch (step.kind) {
      case Step::kEmptyFile:
        error = EmptyFramesFile();
        break;
      case Step::kWriteCount:
        error = WriteSentCount(step.count);
        break;
      case Step::kAppend:
        appended = AppendLines(step.lines);
        error = appended.error;
        break;
      case Step::kNothing:
        break;
    }
    lock.lock();
    StepDoneLocked(step, error, appended);
    written_.notify_all();
    if (error == 0) continue;
    if (finishing_) return;
    wake_.wait_for(lock, options_.retry_interval, [this] { return finishing_; });
  }
}

bool FrameQueue::HasWorkLocked() const {
  return frames_.size() > on_disk_ || sent_on_disk_ != sent_lines_ ||
         (lines_in_file_ > 0 && sent_lines_ == lines_in_file_);
}

// In this order: a file whose every line was taken is emptied (which also
// frees its space on a full disk); a count claiming lines the file no longer
// holds is set right before anything is appended after them; then the frames
// not yet on disk, oldest first; then the count of lines taken.
FrameQueue::Step FrameQueue::NextStepLocked() {
  Step step;
  if (lines_in_file_ > 0 && sent_lines_ == lines_in_file_) {
    step.kind = Step::kEmptyFile;
  } else if (sent_on_disk_ > lines_in_file_) {
    step.kind = Step::kWriteCount;
    step.count = sent_lines_;
  } else if (frames_.size() > on_disk_) {
    step.kind = Step::kAppend;
    const std::size_t end = std::min(frames_.size(), on_disk_ + kFramesAWrite);
    for (std::size_t f = on_disk_; f < end; ++f) AppendFrameLine(frames_[f], step.lines);
    writing_ = end - on_disk_;
    taken_while_writing_ = 0;
  } else if (sent_on_disk_ != sent_lines_) {
    step.kind = Step::kWriteCount;
    step.count = sent_lines_;
  }
  return step;
}

void FrameQueue::StepDoneLocked(const Step& step, int error, const AppendOutcome& appended) {
  if (error != 0) {
    write_error_ = ErrorText(error);
    ++failures_;
  } else {
    write_error_.clear();
  }
  switch (step.kind) {
    case Step::kEmptyFile:
      // Nothing was taken meanwhile: no frame was on disk or being written.
      if (error == 0) {
        lines_in_file_ = 0;
        sent_lines_ = 0;
        file_bytes_ = 0;
      }
      break;
    case Step::kWriteCount:
      if (error == 0) sent_on_disk_ = step.count;
      break;
    case Step::kAppend:
      AppendedLocked(appended);
      break;
    case Step::kNothing:
      break;
  }
}

// Of the frames just written, those the server took meanwhile come first:
// their lines count as sent, the others' as on disk. Frames whose lines did
// not reach the disk wait for the next write.
void FrameQueue::AppendedLocked(const AppendOutcome& appended) {
  const std::size_t taken = std::min(taken_while_writing_, appended.lines);
  sent_lines_ += static_cast<long>(taken);
  on_disk_ += appended.lines - taken;
  lines_in_file_ += static_cast<long>(appended.lines);
  file_bytes_ += static_cast<long long>(appended.bytes);
  writing_ = 0;
  taken_while_writing_ = 0;
}

// Appends the lines and syncs them. After a failure the whole lines that
// were written stay, synced, and a line cut short is taken off; when even the
// sync fails, the file goes back to what it held before.
FrameQueue::AppendOutcome FrameQueue::AppendLines(const std::string& lines) {
  const WriteOutcome written = WriteAll(options_.write, frames_descriptor_, lines);
  AppendOutcome outcome;
  outcome.error = written.error;
  outcome.bytes = written.written;
  if (written.error != 0) {
    const std::size_t last_end = lines.rfind('\n', written.written == 0 ? 0 : written.written - 1);
    outcome.bytes = written.written == 0 || last_end == std::string::npos ? 0 : last_end + 1;
    if (outcome.bytes < written.written) {
      TruncateFramesFile(file_bytes_ + static_cast<long long>(outcome.bytes));
    }
  }
  if (outcome.bytes > 0) {
    if (const int error = Sync(frames_descriptor_); error != 0) {
      TruncateFramesFile(file_bytes_);
      outcome.bytes = 0;
      if (outcome.error == 0) outcome.error = error;
    }
  }
  outcome.lines = static_cast<std::size_t>(
      std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(outcome.bytes), '\n'));
  return outcome;
}

void FrameQueue::TruncateFramesFile(long long size) {
  while (::ftruncate(frames_descriptor_, static_cast<off_t>(size)) != 0 && errno == EINTR) {
  }
}

int FrameQueue::EmptyFramesFile() {
  if (::ftruncate(frames_descriptor_, 0) != 0) return errno;
  return Sync(frames_descriptor_);
}

// 0, or the errno of the first failure.
int FrameQueue::WriteSentCount(long count) {
  const std::string temporary = SentPath(folder_) + ".new";
  if (const int error = WriteFileAndSync(options_.write, temporary, std::to_string(count) + '\n'); error != 0) {
    return error;
  }
  if (::rename(temporary.c_str(), SentPath(folder_).c_str()) != 0) return errno;
  SyncFolder(folder_);
  return 0;
}

}  // namespace zk5
