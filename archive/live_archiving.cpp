/*
 * Keeps a live run's frames in waiting_ and writes all of them with one AddLiveFrames call per Add
 * or Flush. They leave waiting_ only after a write succeeds, so a failed write is tried again with
 * the next frame.
 */
#include "archive/live_archiving.h"

#include <utility>

namespace zk5 {

LiveArchiving::LiveArchiving(Archive& archive, std::string station, std::string run_name)
    : archive_(archive), station_(std::move(station)), run_name_(std::move(run_name)) {
  archive_.WaitWhenLocked(kLockWaitMs);
}

ArchiveError LiveArchiving::Add(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  Hold(ax25, received_ms);
  return Flush();
}

void LiveArchiving::Hold(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  waiting_.push_back({{ax25.begin(), ax25.end()}, received_ms});
}

ArchiveError LiveArchiving::Flush() {
  if (waiting_.empty()) return {};
  std::vector<TimedFrame> frames;
  // These spans point into waiting_'s vectors, so waiting_ must stay unchanged until AddLiveFrames
  // returns.
  for (const WaitingFrame& frame : waiting_) frames.push_back({frame.bytes, frame.received_ms});
  ArchiveError error = archive_.AddLiveFrames(frames, station_, run_name_, counts_);
  if (!error) waiting_.clear();
  return error;
}

}  // namespace zk5
