#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "input/kiss_reader.h"

namespace zk5 {

// The capture of a live run: every KISS frame the TNC delivers is appended,
// as it completes, to a timestamped KISS capture (a timestamp frame with the
// reception time, then the frame), and the file is flushed and synced after
// each block of received bytes, so a crash or a power cut loses at most the
// frames of the block in progress. The file opens like any KISS capture.
class LiveRecording {
 public:
  // Creates the folders on the way and opens the file for appending.
  explicit LiveRecording(const std::string& path);

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  // True once a write has failed: the file is then left as it was.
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

  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
  KissDeframer deframer_;
  std::string pending_;  // the frames of one block, written in one go
  bool failed_ = false;
};

// The recording's file name for a run that began at `start_ms`:
// zabrelk5_YYYYMMDD_HHMMSS.kss, in UTC.
std::string LiveRecordingName(std::int64_t start_ms);

// Writes what the C library has buffered to the disk itself (not only to the
// kernel). False when that failed.
bool SyncToDisk(std::FILE* file);

}  // namespace zk5
