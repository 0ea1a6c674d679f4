#include "input/live_recording.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iterator>
#include <utility>

#include "core/reception_time.h"
#include "input/kiss_writer.h"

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

// `path`, once the folders on its way exist (as far as they can be made).
std::string WithFoldersMade(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  return path;
}

// Whether the file at `path` could be written, or made in its folder, tried
// without making it.
bool CanBeWritten(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    return !std::filesystem::is_directory(path, error) && ::access(path.c_str(), R_OK | W_OK) == 0;
  }
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// A KISS frame of `length` bytes, its command byte among them, is too short
// to hold the two addresses any AX.25 frame begins with.
bool TooShortForAx25(std::size_t length) { return length < 1 + kMinAx25Bytes; }

std::string FramesText(long frames) { return std::to_string(frames) + (frames == 1 ? " frame" : " frames"); }

}  // namespace

void FramesLeftOut::Add(long count, std::int64_t received_ms) {
  if (frames == 0) first_received_ms = received_ms;
  frames += count;
  last_received_ms = received_ms;
}

LiveRecording::LiveRecording(const std::string& path, Events events, RecordingLimits limits)
    : path_(WithFoldersMade(path)), can_be_written_(CanBeWritten(path_)), events_(std::move(events)), limits_(limits) {
  if (can_be_written_) writer_ = std::thread(&LiveRecording::WriteUntilStopped, this);
}

LiveRecording::~LiveRecording() { Finish(); }

void LiveRecording::Finish() {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void LiveRecording::Record(std::span<const char> bytes, std::int64_t received_ms) {
  if (!writer_.joinable()) return;
  Block block;
  block.received_ms = received_ms;
  deframer_.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                 [&](std::span<const std::uint8_t> frame, std::size_t length) {
                   if (TooShortForAx25(length)) {
                     ++frames_too_short_;
                     return;
                   }
                   AppendKissTimestamp(received_ms, block.bytes);
                   AppendKissFrame(frame[0], frame.subspan(1), block.bytes);
                   ++block.frames;
                 });
  if (block.frames == 0) return;
  std::optional<RecordingEvent> event;
  {
    const std::lock_guard lock(mutex_);
    if (unwritten_bytes_ + block.bytes.size() > limits_.max_waiting_bytes) {
      if (gap_.frames == 0) event = RecordingEvent{RecordingEvent::Kind::kFramesLeftOut, {}, {}};
      LeaveOut(block.frames, received_ms);
    } else {
      unwritten_bytes_ += block.bytes.size();
      waiting_.push_back(std::move(block));
    }
  }
  wake_.notify_one();
  Tell(event);
}

// Writes whatever has arrived since the last write in one go, then syncs;
// frames that arrive meanwhile wait for the next round. After a failed
// write the frames stay first in line, and the next round comes only after
// the retry interval (or at the end).
void LiveRecording::WriteUntilStopped() {
  std::string bytes;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (writing_fails_) {
      wake_.wait_for(lock, limits_.retry_interval, [this] { return stopping_; });
    } else {
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    }
    if (waiting_.empty()) {
      if (stopping_) return;
      continue;
    }
    std::deque<Block> writing;
    writing.swap(waiting_);
    lock.unlock();
    bytes.clear();
    for (const Block& block : writing) bytes += block.bytes;
    const std::error_code error = Write(bytes);
    lock.lock();
    const std::optional<RecordingEvent> event = AfterWrite(writing, error);
    if (event && !stopping_) {
      lock.unlock();
      Tell(event);
      lock.lock();
    }
  }
}

// Appends to the file, opened at the first write; a file that cannot be
// opened fails the write, and the next write tries it again.
std::error_code LiveRecording::Write(const std::string& bytes) {
  if (!file_) {
    file_.emplace(path_);
    if (!file_->IsOpen()) {
      const std::error_code error = file_->OpenError();
      file_.reset();
      return error;
    }
  }
  return file_->Append(bytes);
}

// With the lock held: settles the blocks just written, or tried; the event
// to tell of, if any. Failed blocks go back before those that arrived
// meanwhile, unless the recording is stopping: then they are left out.
std::optional<RecordingEvent> LiveRecording::AfterWrite(std::deque<Block>& written, const std::error_code& error) {
  if (error) {
    if (stopping_) {
      written.insert(written.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
      waiting_.clear();
      for (const Block& block : written) LeaveOut(block.frames, block.received_ms);
      unwritten_bytes_ = 0;
      writing_fails_ = true;
      return std::nullopt;
    }
    waiting_.insert(waiting_.begin(), std::make_move_iterator(written.begin()), std::make_move_iterator(written.end()));
    if (writing_fails_) return std::nullopt;
    writing_fails_ = true;
    return RecordingEvent{RecordingEvent::Kind::kWritingFails, error.message(), {}};
  }
  for (const Block& block : written) unwritten_bytes_ -= block.bytes.size();
  if (!writing_fails_ && gap_.frames == 0) return std::nullopt;
  writing_fails_ = false;
  return RecordingEvent{RecordingEvent::Kind::kWritingWorks, {}, std::exchange(gap_, {})};
}

// With the lock held.
void LiveRecording::LeaveOut(long frames, std::int64_t received_ms) {
  gap_.Add(frames, received_ms);
  frames_left_out_ += frames;
}

void LiveRecording::Tell(const std::optional<RecordingEvent>& event) const {
  if (event && events_) events_(*event);
}

long LiveRecording::FramesLeftOutOfFile() const {
  const std::lock_guard lock(mutex_);
  return frames_left_out_;
}

bool LiveRecording::WritingFails() const {
  const std::lock_guard lock(mutex_);
  return writing_fails_;
}

std::string RecordingEventText(const std::string& path, const RecordingEvent& event) {
  switch (event.kind) {
    case RecordingEvent::Kind::kWritingFails:
      return "recording to " + path + " held up (" + event.error + "): frames wait in memory";
    case RecordingEvent::Kind::kFramesLeftOut:
      return "recording to " + path + ": the memory for frames waiting is full, further frames are left out";
    case RecordingEvent::Kind::kWritingWorks:
      if (event.left_out.frames == 0) return "recording to " + path + " goes on, no frame lost";
      return "recording to " + path + " goes on; " + FramesText(event.left_out.frames) + " received from " +
             FormatUtcTime(event.left_out.first_received_ms) + " to " + FormatUtcTime(event.left_out.last_received_ms) +
             " left out";
  }
  return {};
}

std::vector<std::string> RecordingEndNotes(const LiveRecording& recording) {
  std::vector<std::string> notes;
  if (recording.WritingFails()) notes.push_back(recording.Path() + " could not be written");
  if (const long left_out = recording.FramesLeftOutOfFile(); left_out > 0)
    notes.push_back(FramesText(left_out) + " left out of " + recording.Path());
  if (const long too_short = recording.FramesTooShort(); too_short > 0)
    notes.push_back(FramesText(too_short) + " too short for AX.25 not recorded");
  return notes;
}

std::string LiveRecordingName(std::int64_t start_ms) {
  const std::tm utc = UtcCalendar(static_cast<std::time_t>(start_ms / 1000));
  char name[40];
  std::strftime(name, sizeof name, "zabrelk5_%Y%m%d_%H%M%S.kss", &utc);
  return name;
}

}  // namespace zk5
