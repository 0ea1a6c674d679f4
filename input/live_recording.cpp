#include "input/live_recording.h"

#include <ctime>
#include <filesystem>

#include "input/kiss_writer.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zk5 {
namespace {

// The calendar time in UTC of a time since 1970.
std::tm UtcCalendar(std::time_t seconds) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  return utc;
}

}  // namespace

LiveRecording::LiveRecording(const std::string& path) : path_(path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  file_.reset(std::fopen(path.c_str(), "ab"));
  if (file_) writer_ = std::thread(&LiveRecording::WriteUntilStopped, this);
}

LiveRecording::~LiveRecording() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void LiveRecording::Record(std::span<const char> bytes, std::int64_t received_ms) {
  if (!IsOpen() || failed_) return;
  std::string frames;
  deframer_.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                 [&](std::span<const std::uint8_t> frame, std::size_t) {
                   AppendKissTimestamp(received_ms, frames);
                   AppendKissFrame(frame[0], frame.subspan(1), frames);
                 });
  if (frames.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    waiting_ += frames;
  }
  wake_.notify_one();
}

// Writes whatever has arrived since the last write in one go, then syncs;
// frames that arrive meanwhile wait for the next round.
void LiveRecording::WriteUntilStopped() {
  std::string writing;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      writing.swap(waiting_);
    }
    if (!failed_) {
      const bool written = std::fwrite(writing.data(), 1, writing.size(), file_.get()) == writing.size();
      failed_ = !written || !SyncToDisk(file_.get());
    }
    writing.clear();
  }
}

std::string LiveRecordingName(std::int64_t start_ms) {
  const std::tm utc = UtcCalendar(static_cast<std::time_t>(start_ms / 1000));
  char name[40];
  std::strftime(name, sizeof name, "zabrelk5_%Y%m%d_%H%M%S.kss", &utc);
  return name;
}

bool SyncToDisk(std::FILE* file) {
#ifdef _WIN32
  return std::fflush(file) == 0 && ::_commit(::_fileno(file)) == 0;
#else
  return std::fflush(file) == 0 && ::fdatasync(::fileno(file)) == 0;
#endif
}

}  // namespace zk5
