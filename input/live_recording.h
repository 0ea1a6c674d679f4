#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "input/kiss_reader.h"
#include "input/whole_frame_file.h"

namespace zk5 {

// How much a recording keeps in memory while its file cannot take the
// frames, and how soon it tries the file again after a failed write.
struct RecordingLimits {
  std::size_t max_waiting_bytes = 8 * 1024 * 1024;  // some 55,000 housekeeping frames
  std::chrono::milliseconds retry_interval{1000};
};

// Frames that will never be in the file: how many, and when the first and
// the last of them were received (milliseconds since 1970 UTC).
struct FramesLeftOut {
  long frames = 0;
  std::int64_t first_received_ms = 0;
  std::int64_t last_received_ms = 0;

  void Add(long count, std::int64_t received_ms);
};

// A change in how the recording goes, for the program to say.
struct RecordingEvent {
  enum class Kind {
    kWritingFails,   // a write failed (`error` says why): the frames wait in memory
    kFramesLeftOut,  // the frames waiting reached the limit: further ones are left out
    kWritingWorks,   // a write worked again after one of the two; `left_out` is the gap
  };
  Kind kind;
  std::string error;
  FramesLeftOut left_out;
};

// The capture of a live run: every KISS frame the TNC delivers is appended,
// as it completes, to a timestamped KISS capture (a timestamp frame with the
// reception time, then the frame). Frames too short to be AX.25 (an empty
// frame, a lone command byte) are counted instead. A writer thread of its own
// puts the frames into the file and syncs it to the disk after each write,
// so a crash or a power cut loses at most the frames that arrived during the
// last sync, and a slow disk never holds up the decoding. The file is made
// with the first frame, so a run that receives none leaves no file; it opens
// like any KISS capture and holds whole frames only (WholeFrameFile).
//
// When a write fails (a full disk) the frames wait in memory, up to the
// limit, and the file is tried again every retry interval; frames beyond the
// limit are left out and counted.
class LiveRecording {
 public:
  // Called on the writer thread, or in Record, at each change.
  using Events = std::function<void(const RecordingEvent&)>;

  // Creates the folders on the way; the file is opened for appending, and
  // made if missing, when the first frame is written.
  explicit LiveRecording(const std::string& path, Events events = {}, RecordingLimits limits = {});
  // Finishes the recording.
  ~LiveRecording();
  LiveRecording(const LiveRecording&) = delete;
  LiveRecording& operator=(const LiveRecording&) = delete;

  // The recording goes on: its file can be written, or made in its folder.
  bool IsOpen() const { return can_be_written_; }
  const std::string& Path() const { return path_; }

  // Bytes as the link delivered them, received at `received_ms` (milliseconds
  // since 1970-01-01 UTC).
  void Record(std::span<const char> bytes, std::int64_t received_ms);

  // The link was lost: a frame in progress was never delivered whole and is
  // not recorded.
  void DropPartialFrame() { deframer_ = KissDeframer(); }

  // Writes what is still waiting, with one last try when the file fails,
  // and stops the writer; frames that could not be written are left out.
  // Nothing is recorded after it, and no event is called from it on.
  void Finish();

  // Frames never to be in the file, in the whole run so far.
  long FramesLeftOutOfFile() const;
  // True while the last write failed.
  bool WritingFails() const;
  long FramesTooShort() const { return frames_too_short_; }

 private:
  // The frames of one Record call.
  struct Block {
    std::string bytes;
    long frames = 0;
    std::int64_t received_ms = 0;
  };

  void WriteUntilStopped();
  std::error_code Write(const std::string& bytes);
  std::optional<RecordingEvent> AfterWrite(std::deque<Block>& written, const std::error_code& error);
  void LeaveOut(long frames, std::int64_t received_ms);
  void Tell(const std::optional<RecordingEvent>& event) const;

  std::string path_;  // its folders made before the file is opened
  bool can_be_written_;
  Events events_;
  RecordingLimits limits_;
  std::optional<WholeFrameFile> file_;  // the writer thread's, from its first write
  KissDeframer deframer_;
  long frames_too_short_ = 0;

  // Shared with the writer thread.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Block> waiting_;        // frames recorded, not yet written
  std::size_t unwritten_bytes_ = 0;  // those and the ones being written
  bool writing_fails_ = false;
  FramesLeftOut gap_;  // left out since writing last worked
  long frames_left_out_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

// What the program says of a change in the recording to `path`.
std::string RecordingEventText(const std::string& path, const RecordingEvent& event);

// What the program says of a finished recording that did not go well: the
// file failed at the end, frames were left out of it, frames were too short
// to be recorded. Empty when every frame is in the file.
std::vector<std::string> RecordingEndNotes(const LiveRecording& recording);

// The recording's file name for a run that began at `start_ms`:
// zabrelk5_YYYYMMDD_HHMMSS.kss, in UTC.
std::string LiveRecordingName(std::int64_t start_ms);

}  // namespace zk5
