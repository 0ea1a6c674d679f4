/*
 * Writes a run's alarm changes as records become complete. Text that could not be appended stays
 * in waiting_ and goes out ahead of later lines.
 */
#include "export/live_alarm_log.h"

namespace zk5 {

LiveAlarmLog::LiveAlarmLog(const std::string& path, const LimitsTable& limits, std::string decimal_separator,
                           Notice notice, AnalysisChannels* beyond_table)
    : path_(path), notice_(std::move(notice)), file_(path), log_(limits, std::move(decimal_separator), beyond_table) {
  if (!IsOpen()) return;
  // The header goes through waiting_, so a failed first write keeps it for the next try, ahead of
  // the first changes.
  waiting_ = kAlarmLogHeader;
  WriteWaiting();
}

void LiveAlarmLog::DecideCompleteRecords(const RecordStore& store) {
  // Records are numbered from 1, and each number up to the current count is decided once, its
  // changes added after any text still waiting.
  for (; first_undecided_ <= store.RecordCount(); ++first_undecided_)
    log_.AppendChanges(first_undecided_, store.RecordAt(first_undecided_), waiting_);
  if (IsOpen() && !waiting_.empty()) WriteWaiting();
}

void LiveAlarmLog::WriteWaiting() {
  const std::string problem = file_.Append(waiting_);
  if (!problem.empty()) {
    // Only the first failure of a stretch is told; waiting_ keeps its text for the next try.
    if (!failing_ && notice_) notice_(path_ + " could not be written (" + problem + "): alarm changes wait in memory");
    failing_ = true;
    return;
  }
  waiting_.clear();
  if (failing_ && notice_) notice_(path_ + " is written again, no alarm change lost");
  failing_ = false;
}

}  // namespace zk5
