#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/frame_kind.h"
#include "core/record_store.h"

namespace zk5 {

// The JSON Lines of a live run, written while the run goes (the same lines
// as AppendJsonRecord writes). A record is written once the next
// housekeeping frame begins a new one, when the caller says the link has been
// quiet long enough, and at the end. An experiment frame for a record already
// written changes it, and it is written again under the same number: a reader
// keeps the last line of each number. Every line is flushed as it is written,
// so a pipeline reads it at once.
class LiveJsonLines {
 public:
  // "-" is standard output; a file is created, or emptied, at once.
  explicit LiveJsonLines(const std::string& path);

  bool IsOpen() const { return file_ != nullptr; }
  // True once a line could not be written.
  bool Failed() const { return failed_; }

  // A frame of this kind is about to be decoded into `store`.
  void FrameArriving(FrameKind kind, const RecordStore& store);

  // Writes the latest record when it changed since it was last written.
  void WriteLatestRecord(const RecordStore& store);

 private:
  struct Closer {
    void operator()(std::FILE* file) const {
      if (file != stdout) std::fclose(file);
    }
  };

  std::unique_ptr<std::FILE, Closer> file_;
  std::string line_;
  bool latest_changed_ = false;
  bool failed_ = false;
};

}  // namespace zk5
