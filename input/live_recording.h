#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "input/kiss_reader.h"

namespace zk5 {

// The capture of a live run: every KISS frame the TNC delivers is appended,
// as it completes, to a timestamped KISS capture (a timestamp frame with the
// reception time, then the frame). A writer thread of its own puts the frames
// into the file and syncs it to the disk after each write, so a crash or a
// power cut loses at most the frames that arrived during the last sync, and
// a slow disk never holds up the decoding. The file opens like any KISS
// capture.
class LiveRecording {
 public:
  // Creates the folders on the way and opens the file for appending.
  explicit LiveRecording(const std::string& path);
  // Writes what is still waiting, then closes the file.
  ~LiveRecording();
  LiveRecording(const LiveRecording&) = delete;
  LiveRecording& operator=(const LiveRecording&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // True once a write has failed: nothing more is written.
  bool Failed() const { return failed_; }

  // Bytes as the link delivered them, received at `received_ms` (milliseconds
  // since 1970-01-01 UTC).
  void Record(std::span<const char> bytes, std::int64_t received_ms);

  // The link was lost: a frame in progress was never delivered whole and is
  // not recorded.
  void DropPartialFrame() { deframer_ = KissDeframer(); }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  void WriteUntilStopped();

  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
  KissDeframer deframer_;
  std::atomic<bool> failed_ = false;

  // Shared with the writer thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string waiting_;  // frames recorded, not yet written
  bool stopping_ = false;
  std::thread writer_;
};

// The recording's file name for a run that began at `start_ms`:
// zabrelk5_YYYYMMDD_HHMMSS.kss, in UTC.
std::string LiveRecordingName(std::int64_t start_ms);

// Writes what the C library has buffered to the disk itself (not only to the
// kernel). False when that failed.
bool SyncToDisk(std::FILE* file);

}  // namespace zk5
