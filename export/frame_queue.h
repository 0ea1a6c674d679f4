#pragma once

// Frames waiting to be forwarded, kept on disk so that none is lost when the
// server is away or the program ends. The folder holds two files:
//
//   frames   one queued frame a line, "RECEIVED_MS HEX\n", appended and
//            synced to disk before Append returns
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

#include <cstdint>
#include <deque>
#include <string>

namespace zk5 {

struct QueuedFrame {
  std::int64_t received_ms = 0;  // milliseconds since 1970 UTC
  std::string hex;               // the whole AX.25 frame, two upper-case hex digits a byte

  bool operator==(const QueuedFrame&) const = default;
};

class FrameQueue {
 public:
  // Opens the queue in `folder`, made if need be, with what an earlier run
  // left in it.
  explicit FrameQueue(std::string folder);
  ~FrameQueue();
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // False when the folder or its files cannot be written, or another queue
  // has the folder open: the queue then holds frames in memory only, for as
  // long as the program runs.
  bool IsPersistent() const { return persistent_; }
  // True when another queue, of this program or another, has the folder.
  bool InUseElsewhere() const { return in_use_elsewhere_; }

  // Appends the frame and syncs it to disk.
  void Append(const QueuedFrame& frame);
  bool Empty() const { return frames_.empty(); }
  std::size_t Size() const { return frames_.size(); }
  const QueuedFrame& Front() const { return frames_.front(); }
  // The server took the oldest frame.
  void DropFront();

 private:
  bool Lock();
  void Load();
  bool WriteSentCount();
  bool EmptyFramesFile();

  std::string folder_;
  std::deque<QueuedFrame> frames_;
  long sent_lines_ = 0;
  bool persistent_ = true;
  bool in_use_elsewhere_ = false;
  int lock_descriptor_ = -1;
};

// The frame's bytes as two upper-case hex digits each.
std::string UpperHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace zk5
