#pragma once

#include <functional>
#include <string>

#include "core/frame_kind.h"
#include "core/record_store.h"
#include "export/alarm_log.h"
#include "export/whole_lines_file.h"

namespace zk5 {

// The alarm log of a live run (export/alarm_log.h), written as the alarms
// change. A record's alarms are decided once the record is complete: when the
// next housekeeping frame begins a new record (no experiment frame can reach
// it any more), and at the end of the run. Each change goes to the file at
// once.
//
// A write that fails (a full disk) is cut back to the last whole line; its
// lines wait and are written before the next ones, at the next change or at
// the end, so no change is lost once room comes back.
class LiveAlarmLog {
 public:
  // Told when writing fails (with the reason) and when it works again.
  using Notice = std::function<void(const std::string& text)>;

  // "-" is standard output; a file is created, or emptied, at once, and
  // given the header line.
  // `beyond_table` as ChannelAlarmLog takes it.
  LiveAlarmLog(const std::string& path, const LimitsTable& limits, std::string decimal_separator, Notice notice = {},
               AnalysisChannels* beyond_table = nullptr);

  bool IsOpen() const { return file_.IsOpen(); }
  // True while lines wait that could not be written.
  bool Failed() const { return failing_; }

  // A frame of this kind is about to be decoded into `store`.
  void FrameArriving(FrameKind kind, const RecordStore& store) {
    if (kind == FrameKind::kHousekeeping) DecideCompleteRecords(store);
  }
  // The run is over: its last record is complete.
  void Finish(const RecordStore& store) { DecideCompleteRecords(store); }

 private:
  void DecideCompleteRecords(const RecordStore& store);
  void WriteWaiting();

  std::string path_;
  Notice notice_;
  WholeLinesFile file_;
  ChannelAlarmLog log_;
  int first_undecided_ = 1;
  std::string waiting_;
  bool failing_ = false;
};

}  // namespace zk5
