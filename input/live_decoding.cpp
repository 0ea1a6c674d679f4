/*
 * Passes each block of link bytes to the recording, if one is kept, and to a KISS stream that
 * decodes into the store.
 */
#include "input/live_decoding.h"

#include <utility>

namespace zk5 {

LiveDecoding::LiveDecoding(RecordStore& store, LoadListener& listener) : store_(store), listener_(listener) {
  stream_.emplace(store_, listener_);
}

bool LiveDecoding::RecordTo(const std::string& path, LiveRecording::Events events) {
  recording_ = std::make_unique<LiveRecording>(path, std::move(events));
  if (recording_->IsOpen()) return true;
  // A recording whose file can be neither written nor made is discarded, so Record then skips it.
  recording_.reset();
  return false;
}

void LiveDecoding::Record(std::span<const char> bytes, std::int64_t received_ms) {
  if (recording_) recording_->Record(bytes, received_ms);
}

void LiveDecoding::Decode(std::span<const char> bytes, std::int64_t received_ms) { stream_->Feed(bytes, received_ms); }

void LiveDecoding::LinkLost() {
  // A new stream forgets any half-read frame.
  stream_.emplace(store_, listener_);
  if (recording_) recording_->DropPartialFrame();
}

}  // namespace zk5
