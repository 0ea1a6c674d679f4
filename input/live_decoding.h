#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/record_store.h"
#include "input/kiss_reader.h"
#include "input/live_recording.h"
#include "input/load_listener.h"

namespace zk5 {

// A live run: the bytes a TNC delivers, in whatever blocks the link hands
// them over, are decoded into the store exactly as a KISS capture is, and
// recorded when a recording is kept. The listener hears of every accepted
// frame; its PassPendingEvents is called as during a load and should do
// nothing here, since the run is already driven by the event loop.
class LiveDecoding {
 public:
  LiveDecoding(RecordStore& store, LoadListener& listener);

  // Records the run to `path` from now on, telling `events` how it goes;
  // the file is made with the first frame. False when it cannot be written
  // or made; decoding goes on without a recording.
  bool RecordTo(const std::string& path, LiveRecording::Events events = {});
  const LiveRecording* Recording() const { return recording_.get(); }
  // Writes what the recording still holds: the run ends.
  void FinishRecording() {
    if (recording_) recording_->Finish();
  }

  // Bytes the link delivered at `received_ms` (milliseconds since 1970 UTC):
  // a record a housekeeping frame among them begins gets that time, the
  // time the recording writes before the frame.
  void Feed(std::span<const char> bytes, std::int64_t received_ms) {
    Record(bytes, received_ms);
    Decode(bytes, received_ms);
  }
  // The two halves of Feed, for a caller that must put off the decoding; the
  // decoding is given the time the bytes were recorded with.
  void Record(std::span<const char> bytes, std::int64_t received_ms);
  void Decode(std::span<const char> bytes, std::int64_t received_ms);

  // The link was lost: the frame in progress is dropped, never decoded or
  // recorded half.
  void LinkLost();

 private:
  RecordStore& store_;
  LoadListener& listener_;
  std::optional<KissStream> stream_;
  std::unique_ptr<LiveRecording> recording_;
};

}  // namespace zk5
