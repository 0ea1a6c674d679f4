#pragma once

#include <algorithm>

#include "core/frame_kind.h"

namespace zk5 {

// Which records of a live run's store are due to be written, for the outputs
// that write records as the run goes. A record is complete once the next
// housekeeping frame begins a new one; an experiment frame for a record
// already written changes it, and it is due again (a reader keeps the last
// line of a record). Records a failed write left are due until they are
// written, the oldest first.
class DueRecords {
 public:
  // The records `first` to `last`; none when `first` is beyond `last`.
  struct Range {
    int first = 1;
    int last = 0;
    bool Empty() const { return first > last; }
  };

  // A frame of `kind` is about to be decoded. A housekeeping frame completes
  // the latest record: `write_due` writes what is due first. Then the latest
  // record (the one the frame goes into, or the one it begins) has changed.
  template <class WriteDue>
  void FrameArriving(FrameKind kind, WriteDue&& write_due) {
    if (kind == FrameKind::kHousekeeping) write_due();
    latest_changed_ = true;
  }

  // The records due of a store holding `record_count` records.
  Range Due(int record_count) const {
    if (record_count == 0) return {};
    return {std::min(first_due_, latest_changed_ ? record_count : record_count + 1), record_count};
  }
  void Written(Range range) {
    first_due_ = range.last + 1;
    latest_changed_ = false;
  }
  // The records of `range` could not be written: they stay due.
  void NotWritten(Range range) {
    first_due_ = range.first;
    latest_changed_ = false;
  }

 private:
  int first_due_ = 1;
  bool latest_changed_ = false;
};

}  // namespace zk5
