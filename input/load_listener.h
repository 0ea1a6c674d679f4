#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zk5 {

// What a load tells the program around it. The window implements it to keep
// itself responsive and up to date; the command-line tool to count frames.
class LoadListener {
 public:
  virtual ~LoadListener() = default;

  // A file of the batch is about to be read (status line, busy pointer, and
  // one pass of pending events so the name shows before reading starts).
  virtual void FileStarted(const std::string& path) = 0;

  // A block of `bytes` bytes of the current file has been read from disk,
  // before its lines or frames are decoded: the progress of the load.
  virtual void BlockRead(std::size_t bytes) = 0;

  // Called after every line or frame and after every block read from disk;
  // the implementation decides how often it really lets pending events run.
  virtual void PassPendingEvents() = 0;

  // A KISS frame from the satellite was accepted. `count` is the frame's
  // length as the KISS reader counts it (command byte, AX.25 bytes and closing
  // FEND: 124 for a housekeeping frame); `ax25` holds the unescaped AX.25
  // bytes, without the command byte (of a frame over 64 KiB, its start);
  // `received_ms` the frame's reception time, or kUnknownTime.
  virtual void KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t received_ms) = 0;

  // The file has been read to its end and its records are in the store.
  virtual void FileFinished() = 0;

  // True once the program wants the load to end (it is closing): the readers
  // then stop at the next block without finishing the file, and the batch
  // reads no further file.
  virtual bool StopRequested() const = 0;
};

// A load with nobody watching: the command-line tool, benchmarks and fuzzers
// start from here and override what they want to know.
class QuietLoadListener : public LoadListener {
 public:
  void FileStarted(const std::string&) override {}
  void BlockRead(std::size_t) override {}
  void PassPendingEvents() override {}
  void KissFrameAccepted(int, std::span<const std::uint8_t>, std::int64_t) override {}
  void FileFinished() override {}
  bool StopRequested() const override { return false; }
};

}  // namespace zk5
