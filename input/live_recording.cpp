#include "input/live_recording.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "input/kiss_writer.h"

namespace zk5 {

LiveRecording::LiveRecording(const std::string& path) : path_(path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  file_.reset(std::fopen(path.c_str(), "ab"));
}

void LiveRecording::Record(std::span<const char> bytes, std::int64_t received_ms) {
  if (!IsOpen() || failed_) return;
  pending_.clear();
  deframer_.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                 [&](std::span<const std::uint8_t> frame, std::size_t) {
                   AppendKissTimestamp(received_ms, pending_);
                   AppendKissFrame(frame[0], frame.subspan(1), pending_);
                 });
  if (pending_.empty()) return;
  const bool written = std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) == pending_.size();
  failed_ = !written || !SyncToDisk(file_.get());
}

std::string LiveRecordingName(std::int64_t start_ms) {
  const std::time_t seconds = static_cast<std::time_t>(start_ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char name[40];
  std::strftime(name, sizeof name, "zabrelk5_%Y%m%d_%H%M%S.kss", &utc);
  return name;
}

bool SyncToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fdatasync(::fileno(file)) == 0; }

}  // namespace zk5
