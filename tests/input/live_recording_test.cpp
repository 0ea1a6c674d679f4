#include "input/live_recording.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using namespace std::chrono_literals;
using fixtures::TempDir;
using peers::SmallTmpfs;
using Kind = RecordingEvent::Kind;

constexpr std::int64_t kReceived = 1'765'588'893'560;  // 2025-12-13T01:21:33.560Z
constexpr std::size_t kDiskBytes = 64 * 1024;
constexpr RecordingLimits kQuickRetry{.retry_interval = 10ms};

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Frames of a pass, more than the small disk holds.
std::vector<std::vector<std::uint8_t>> Frames(int records, int experiments = 2) {
  return GenerateCapture({.housekeeping_frames = records, .experiments_per_housekeeping = experiments}).frames;
}

// Frame i as the recording writes it, received at kReceived + i.
std::string RecordedFrame(const std::vector<std::uint8_t>& frame, std::size_t i) {
  std::string bytes;
  AppendKissTimestamp(kReceived + static_cast<std::int64_t>(i), bytes);
  return bytes + KissFrame(frame);
}

// The recording of frames [from, to).
std::string RecordedFrames(const std::vector<std::vector<std::uint8_t>>& frames, std::size_t from, std::size_t to) {
  std::string bytes;
  for (std::size_t i = from; i < to; ++i) bytes += RecordedFrame(frames[i], i);
  return bytes;
}

// Records each frame on its own, frame i received at kReceived + i.
void RecordEach(LiveRecording& recording, const std::vector<std::vector<std::uint8_t>>& frames) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    recording.Record(KissFrame(frames[i]), kReceived + static_cast<std::int64_t>(i));
  }
}

// The events a recording tells of, from whichever thread.
class EventLog {
 public:
  LiveRecording::Events Sink() {
    return [this](const RecordingEvent& event) {
      const std::lock_guard lock(mutex_);
      events_.push_back(event);
      arrived_.notify_all();
    };
  }
  // The first event of the kind, waited for.
  std::optional<RecordingEvent> WaitFor(Kind kind) {
    std::unique_lock lock(mutex_);
    std::optional<RecordingEvent> found;
    arrived_.wait_for(lock, 10s, [&] {
      for (const RecordingEvent& event : events_) {
        if (event.kind == kind) found = event;
      }
      return found.has_value();
    });
    return found;
  }
  std::vector<Kind> Kinds() const {
    const std::lock_guard lock(mutex_);
    std::vector<Kind> kinds;
    for (const RecordingEvent& event : events_) kinds.push_back(event.kind);
    return kinds;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<RecordingEvent> events_;
};

// Fills the disk with a file of its own, which the test removes to give the
// space back.
std::string FillDisk(const SmallTmpfs& disk) {
  const std::string filler = disk.PathOf("filler");
  std::ofstream(filler, std::ios::binary) << std::string(2 * kDiskBytes, 'F');
  return filler;
}

// The disk fills in the middle of a write: the file keeps the whole frames
// before it, and once the disk has room again every frame gets there.
TEST(LiveRecording, FullDiskLeavesWholeFramesOnlyAndWritingGoesOnWhenSpaceComesBack) {
  TempDir dir;
  SmallTmpfs disk(dir.PathOf("disk"), kDiskBytes);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const auto frames = Frames(300);  // about 150 KiB recorded
  const std::string path = disk.PathOf("run.kss");
  EventLog events;
  LiveRecording recording(path, events.Sink(), kQuickRetry);
  ASSERT_TRUE(recording.IsOpen());
  RecordEach(recording, frames);

  const std::optional<RecordingEvent> failed = events.WaitFor(Kind::kWritingFails);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->error, "No space left on device");
  EXPECT_TRUE(recording.WritingFails());
  const std::string held = FileBytes(path);
  std::size_t whole = 0;
  for (std::size_t size = 0; whole < frames.size(); ++whole) {
    size += RecordedFrame(frames[whole], whole).size();
    if (size > held.size()) break;
  }
  EXPECT_EQ(held, RecordedFrames(frames, 0, whole)) << "the file ends in part of a frame";

  ASSERT_TRUE(disk.Resize(4 * kDiskBytes));
  const std::optional<RecordingEvent> works = events.WaitFor(Kind::kWritingWorks);
  ASSERT_TRUE(works);
  EXPECT_EQ(works->left_out.frames, 0);
  EXPECT_EQ(RecordingEventText("run.kss", *works), "recording to run.kss goes on, no frame lost");
  recording.Finish();
  EXPECT_EQ(FileBytes(path), RecordedFrames(frames, 0, frames.size()));
  EXPECT_EQ(recording.FramesLeftOutOfFile(), 0);
  EXPECT_FALSE(recording.WritingFails());
  EXPECT_TRUE(RecordingEndNotes(recording).empty());
}

// While the disk is full the frames wait in memory up to the limit; those
// beyond it are left out, and the gap is told once writing works again.
TEST(LiveRecording, FramesBeyondTheMemoryLimitAreLeftOutAndTheGapIsTold) {
  TempDir dir;
  SmallTmpfs disk(dir.PathOf("disk"), kDiskBytes);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const std::string filler = FillDisk(disk);
  const auto frames = Frames(200, 0);  // housekeeping frames alone: all of one size
  const RecordingLimits limits{.max_waiting_bytes = 8 * 1024, .retry_interval = 10ms};
  const std::size_t fitting = limits.max_waiting_bytes / RecordedFrame(frames[0], 0).size();
  const std::string path = disk.PathOf("run.kss");
  EventLog events;
  LiveRecording recording(path, events.Sink(), limits);
  RecordEach(recording, frames);
  ASSERT_TRUE(events.WaitFor(Kind::kWritingFails));
  ASSERT_TRUE(events.WaitFor(Kind::kFramesLeftOut));
  EXPECT_EQ(RecordingEventText("run.kss", *events.WaitFor(Kind::kFramesLeftOut)),
            "recording to run.kss: the memory for frames waiting is full, further frames are left out");

  std::filesystem::remove(filler);
  const std::optional<RecordingEvent> works = events.WaitFor(Kind::kWritingWorks);
  ASSERT_TRUE(works);
  const long left_out = static_cast<long>(frames.size() - fitting);
  EXPECT_EQ(works->left_out.frames, left_out);
  EXPECT_EQ(works->left_out.first_received_ms, kReceived + static_cast<std::int64_t>(fitting));
  EXPECT_EQ(works->left_out.last_received_ms, kReceived + static_cast<std::int64_t>(frames.size() - 1));
  EXPECT_EQ(RecordingEventText("run.kss", *works), "recording to run.kss goes on; " + std::to_string(left_out) +
                                                       " frames received from " +
                                                       FormatUtcTime(kReceived + static_cast<std::int64_t>(fitting)) +
                                                       " to 2025-12-13T01:21:33.759Z left out");
  EXPECT_EQ(events.Kinds().size(), 3u);  // each said once

  recording.Record(KissFrame(frames[0]), kReceived);  // recorded as usual again
  recording.Finish();
  EXPECT_EQ(FileBytes(path), RecordedFrames(frames, 0, fitting) + RecordedFrame(frames[0], 0));
  EXPECT_EQ(recording.FramesLeftOutOfFile(), left_out);
  EXPECT_EQ(RecordingEndNotes(recording),
            std::vector<std::string>{std::to_string(left_out) + " frames left out of " + path});
}

TEST(LiveRecording, DiskStillFullAtTheEndLeavesTheWaitingFramesOut) {
  TempDir dir;
  SmallTmpfs disk(dir.PathOf("disk"), kDiskBytes);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  FillDisk(disk);
  const auto frames = Frames(10);
  const std::string path = disk.PathOf("run.kss");
  EventLog events;
  LiveRecording recording(path, events.Sink(), kQuickRetry);
  RecordEach(recording, frames);
  ASSERT_TRUE(events.WaitFor(Kind::kWritingFails));
  EXPECT_EQ(RecordingEventText("run.kss", *events.WaitFor(Kind::kWritingFails)),
            "recording to run.kss held up (No space left on device): frames wait in memory");
  recording.Finish();
  EXPECT_EQ(FileBytes(path), "");
  EXPECT_EQ(recording.FramesLeftOutOfFile(), 30);
  EXPECT_EQ(RecordingEndNotes(recording),
            (std::vector<std::string>{path + " could not be written", "30 frames left out of " + path}));
  EXPECT_EQ(events.Kinds(), std::vector<Kind>{Kind::kWritingFails});
}

// The file is made with the first frame: a run that receives nothing, or
// only part of a frame, leaves no file. A folder that cannot take the file
// is known at once.
TEST(LiveRecording, TheFileIsMadeWithTheFirstFrame) {
  TempDir dir;
  const auto frames = Frames(1, 0);
  const std::string nothing = dir.PathOf("nothing/run.kss");
  LiveRecording(nothing).Finish();
  EXPECT_FALSE(std::filesystem::exists(nothing));

  const std::string path = dir.PathOf("run.kss");
  LiveRecording recording(path);
  ASSERT_TRUE(recording.IsOpen());
  const std::string frame = KissFrame(frames[0]);
  recording.Record(frame.substr(0, frame.size() / 2), kReceived);
  EXPECT_FALSE(std::filesystem::exists(path));
  recording.Record(frame.substr(frame.size() / 2), kReceived);
  recording.Finish();
  EXPECT_EQ(FileBytes(path), RecordedFrame(frames[0], 0));

  dir.Write("a file", "where a folder should be");
  EXPECT_FALSE(LiveRecording(dir.PathOf("a file/run.kss")).IsOpen());
  EXPECT_FALSE(LiveRecording(dir.PathOf("")).IsOpen());
}

// Frames too short to hold the two addresses of an AX.25 frame (empty
// frames, a TNC's own timestamps) are counted, not recorded.
TEST(LiveRecording, FramesTooShortForAx25AreCountedNotRecorded) {
  TempDir dir;
  const auto frames = Frames(1, 1);
  const std::vector<std::uint8_t> shortest(kMinAx25Bytes, 0x41);  // both addresses, nothing more
  const std::vector<std::uint8_t> one_less(kMinAx25Bytes - 1, 0x41);
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += std::string("\xC0\x00\xC0", 3);
  std::string tnc_timestamp;
  AppendKissTimestamp(kReceived, tnc_timestamp);
  const std::string path = dir.PathOf("run.kss");
  LiveRecording recording(path);
  recording.Record(flood + KissFrame(frames[0]) + flood + tnc_timestamp + KissFrame(one_less), kReceived);
  recording.Record(KissFrame(frames[1]) + KissFrame(shortest) + std::string("\xC0\x00", 2), kReceived + 1);
  recording.Record(std::string("\xC0", 1) + flood, kReceived + 2);  // the lone command byte ends here
  recording.Finish();

  std::string expected = RecordedFrame(frames[0], 0) + RecordedFrame(frames[1], 1);
  AppendKissTimestamp(kReceived + 1, expected);
  expected += KissFrame(shortest);
  EXPECT_EQ(FileBytes(path), expected);
  EXPECT_EQ(recording.FramesTooShort(), 3003);
  EXPECT_EQ(RecordingEndNotes(recording), std::vector<std::string>{"3003 frames too short for AX.25 not recorded"});
}

}  // namespace
}  // namespace zk5
