/*
 * Writes due records to a WholeLinesFile in one append per call. A failed append leaves them due
 * in DueRecords, to be read again from the store. Later calls retry no sooner than kRetryInterval
 * after the failure, except the last try at Finish.
 */
#include "export/live_json_lines.h"

namespace zk5 {

LiveJsonLines::LiveJsonLines(const std::string& path, Notice notice, const JsonAdditions& additions)
    : path_(path), notice_(std::move(notice)), additions_(additions), file_(path) {}

void LiveJsonLines::WriteDue(const RecordStore& store, bool last_try) {
  const DueRecords::Range due = due_.Due(store.RecordCount());
  if (!IsOpen() || due.Empty()) return;
  // Example: after a failure at time t, a call at t+0.4 s returns at once, and a call at t+1.2 s
  // tries again.
  if (failing_ && !last_try && std::chrono::steady_clock::now() - last_failure_ < kRetryInterval) return;
  line_.clear();
  for (int r = due.first; r <= due.last; ++r) AppendJsonRecord(r, store.RecordAt(r), line_, additions_);
  // Every due record is appended in one piece, so a failure leaves the whole range due.
  if (!WriteWhole(line_)) {
    due_.NotWritten(due);
    return;
  }
  due_.Written(due);
  if (failing_ && notice_) notice_(path_ + " is written again, no record lost");
  failing_ = false;
}

bool LiveJsonLines::WriteWhole(const std::string& text) {
  const std::string problem = file_.Append(text);
  if (problem.empty()) return true;
  if (!failing_ && notice_) notice_(path_ + " could not be written (" + problem + "): records wait in the store");
  failing_ = true;
  last_failure_ = std::chrono::steady_clock::now();
  return false;
}

}  // namespace zk5
