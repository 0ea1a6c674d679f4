#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/frame_kind.h"
#include "core/record_store.h"
#include "export/due_records.h"
#include "export/json_lines.h"
#include "export/whole_lines_file.h"

namespace zk5 {

// The JSON Lines of a live run, written while the run goes (the same lines
// as AppendJsonRecord writes). A record is written once the next
// housekeeping frame begins a new one, when the caller says the link has been
// quiet long enough, and at the end. An experiment frame for a record already
// written changes it, and it is written again under the same number: a reader
// keeps the last line of each number. Every line goes to the file as it is
// written, so a pipeline reads it at once.
//
// A write that fails (a full disk) is cut back to the last whole line, and
// the records not written stay due: they are read again from the store and
// written, in order, at the next write at least a second later, so the file
// holds every record once room comes back.
class LiveJsonLines {
 public:
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  // Told when writing fails (with the reason) and when it works again.
  using Notice = std::function<void(const std::string& text)>;

  // "-" is standard output; a file is created, or emptied, at once. The
  // lines hold what `additions` asks for besides the records.
  explicit LiveJsonLines(const std::string& path, Notice notice = {}, const JsonAdditions& additions = {});

  bool IsOpen() const { return file_.IsOpen(); }
  // True while records are due that could not be written.
  bool Failed() const { return failing_; }

  // A frame of this kind is about to be decoded into `store`.
  void FrameArriving(FrameKind kind, const RecordStore& store) {
    due_.FrameArriving(kind, [&] { WriteLatestRecord(store); });
  }

  // Writes the latest record when it changed since it was last written, and
  // every record still due after a failed write.
  void WriteLatestRecord(const RecordStore& store) { WriteDue(store, false); }
  // The last try at the end of a run, however soon after a failed one.
  void Finish(const RecordStore& store) { WriteDue(store, true); }

 private:
  void WriteDue(const RecordStore& store, bool last_try);
  bool WriteWhole(const std::string& text);

  std::string path_;
  Notice notice_;
  JsonAdditions additions_;
  WholeLinesFile file_;
  DueRecords due_;
  bool failing_ = false;
  std::chrono::steady_clock::time_point last_failure_;
  std::string line_;
};

}  // namespace zk5
