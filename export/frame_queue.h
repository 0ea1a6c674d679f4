#pragma once

// Frames waiting to be forwarded, kept on disk so that none is lost when the
// server is away or the program ends. The folder holds two files:
//
//   frames   one queued frame a line, "RECEIVED_MS HEX\n", appended and
//            synced to disk
//   sent     how many lines of `frames` the server has taken, replaced whole
//            (written to a temporary file, synced, renamed)
//
// The frames not yet sent are the lines after the first `sent`. Once every
// line has been sent, `frames` is emptied and the count starts again at 0. A
// last line cut short (the program ended while appending it) is dropped; a
// count beyond the lines there are (the program ended between emptying
// `frames` and resetting the count) counts them all. A third file, `lock`,
// is locked while a queue has the folder open, so that two runs never share
// one queue.
//
// Every frame is held in memory from Append until the server has taken it
// (DropFront), oldest first. A writer thread of the queue's own appends the
// frames to `frames` and keeps `sent` up to date, so that the caller never
// waits for the disk; it writes whatever has gathered since its last write in
// one go. What survives what:
//
// - A frame whose line has been written and synced (it no longer counts in
//   NotStored) survives the end of the program, kill -9 and a power cut: the
//   next queue on the folder sends it first.
// - A frame not yet stored (the writer has not reached it, or the disk is
//   full) is in memory only. Finish, and the destructor, write what is
//   waiting before they return (one last attempt after a failed write);
//   kill -9 or a power cut loses it.
// - `sent` may lag behind the server: frames it took since the count was
//   last synced are posted again after a crash, so a server may get a frame
//   twice, never none. The count never claims a line that is not on disk: a
//   frame the server took before its line was written is not written at all.
// - A write that fails (a full disk) leaves the frames in memory, in order,
//   and is tried again every retry interval until it succeeds; meanwhile
//   WriteError says why. Whole lines a failed write managed to put on disk
//   are kept; a line cut short is taken off again.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "export/upper_hex.h"

namespace zk5 {

struct QueuedFrame {
  std::int64_t received_ms = 0;  // milliseconds since 1970 UTC
  std::string hex;               // the whole AX.25 frame, two upper-case hex digits a byte

  bool operator==(const QueuedFrame&) const = default;
};

class FrameQueue {
 public:
  // write(2) as the queue calls it for the lines of `frames`.
  using WriteCall = std::function<ssize_t(int descriptor, const void* bytes, std::size_t count)>;

  struct Options {
    // How long the writer waits before it tries a failed write again.
    std::chrono::milliseconds retry_interval{1000};
    // The system's write; tests put in one that is interrupted or cut short.
    WriteCall write = ::write;
  };

  // Opens the queue in `folder`, made if need be, with what an earlier run
  // left in it.
  explicit FrameQueue(std::string folder) : FrameQueue(std::move(folder), Options{}) {}
  FrameQueue(std::string folder, Options options);
  // Finish, then the folder is let go.
  ~FrameQueue();
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // False when the folder or its files cannot be written, or another queue
  // has the folder open: the queue then holds frames in memory only, for as
  // long as the program runs.
  bool IsPersistent() const { return persistent_; }
  // True when another queue, of this program or another, has the folder.
  bool InUseElsewhere() const { return in_use_elsewhere_; }

  // Queues the frame; the writer stores it. Returns at once.
  void Append(const QueuedFrame& frame);
  bool Empty() const { return frames_.empty(); }
  std::size_t Size() const { return frames_.size(); }
  const QueuedFrame& Front() const { return frames_.front(); }
  // The server took the oldest frame.
  void DropFront();

  // How many queued frames are in memory only: not yet written, or waiting
  // for a failed write to be tried again. All of them without a writer.
  std::size_t NotStored() const;
  // Why the writer's last write failed ("No space left on device"); empty
  // when it succeeded.
  std::string WriteError() const;
  // Waits until the writer has written everything queued so far, or a write
  // has failed since the call.
  void WaitForWriter();
  // Writes what is waiting (once more after a failed write) and stops the
  // writer: from then on frames are kept in memory only. Returns how many
  // queued frames are not stored, lost once the queue is gone.
  std::size_t Finish();

 private:
  // One thing for the writer to do, chosen under the lock.
  struct Step {
    enum Kind { kNothing, kEmptyFile, kWriteCount, kAppend } kind = kNothing;
    long count = 0;     // kWriteCount: the count to write
    std::string lines;  // kAppend: the lines of the frames being written
  };
  // What an append put on disk, synced: whole lines only.
  struct AppendOutcome {
    int error = 0;  // errno of the failure, 0 when every line was written
    std::size_t lines = 0;
    std::size_t bytes = 0;
  };

  bool Lock();
  bool OpenFramesFile();
  void Load();

  // The writer thread and what it does; the "Locked" ones hold `mutex_`.
  void WriteUntilFinished();
  bool HasWorkLocked() const;
  Step NextStepLocked();
  void StepDoneLocked(const Step& step, int error, const AppendOutcome& appended);
  void AppendedLocked(const AppendOutcome& appended);
  AppendOutcome AppendLines(const std::string& lines);
  void TruncateFramesFile(long long size);
  int EmptyFramesFile();
  int WriteSentCount(long count);

  std::string folder_;
  Options options_;
  bool persistent_ = true;
  bool in_use_elsewhere_ = false;
  int lock_descriptor_ = -1;
  int frames_descriptor_ = -1;

  // Changed by the caller's thread under the lock; read there without it.
  std::deque<QueuedFrame> frames_;

  // Shared with the writer thread: `frames_` is, oldest first, `on_disk_`
  // frames whose lines are on disk and not yet taken, `writing_` frames the
  // writer is appending, and the frames it has not reached. The file holds
  // `sent_lines_` lines the server took, then the `on_disk_` ones.
  mutable std::mutex mutex_;
  std::condition_variable wake_;     // the writer: there is work, or Finish
  std::condition_variable written_;  // WaitForWriter: a step is done
  std::size_t on_disk_ = 0;
  std::size_t writing_ = 0;
  std::size_t taken_while_writing_ = 0;  // of the `writing_` frames
  long sent_lines_ = 0;
  long sent_on_disk_ = 0;  // the count `sent` holds
  long lines_in_file_ = 0;
  long long file_bytes_ = 0;  // the size of `frames`: its whole lines
  std::string write_error_;
  long failures_ = 0;
  bool finishing_ = false;
  std::thread writer_;
};

}  // namespace zk5
