/*
 * Writes each due record as an InfluxDB line to a file and to an InfluxPosting queue. Post
 * failures and recoveries are reported from the RetryingPoster's signals. DueRecords decides which
 * records are due. A record for which AppendInfluxLine gives no line is only counted, and the
 * count is said at Finish. Finish posts what is queued and waits up to kFinalPostWait for the
 * batches to empty.
 */
#include "export/live_influx.h"

namespace zk5 {

LiveInflux::LiveInflux(const InfluxOutputs& outputs, InfluxTags tags, InfluxNotice notice,
                       RetryingPoster::Timing timing)
    : path_(outputs.path), tags_(std::move(tags)), notice_(std::move(notice)) {
  // An empty path means no file. "-" writes to standard output, which the destructor leaves open.
  if (!path_.empty()) file_ = path_ == "-" ? stdout : std::fopen(path_.c_str(), "wb");
  if (!outputs.server.isEmpty()) {
    posting_ = std::make_unique<InfluxPosting>(outputs, notice_, timing);
    RetryingPoster& poster = posting_->Poster();
    // Failures and successes of posts reach the notices through these two signal connections.
    QObject::connect(&poster, &RetryingPoster::PostFailed, [this](const QString& reason) { SayFailure(reason); });
    QObject::connect(&poster, &RetryingPoster::ItemPosted, [this] { SayRecovery(); });
  }
}

LiveInflux::~LiveInflux() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

std::optional<std::string> LiveInflux::OpenProblem() const {
  if (!path_.empty() && file_ == nullptr) return path_ + " could not be written";
  return std::nullopt;
}

// The first failure of a stretch is said at once; later ones are counted and
// said with the next notice, at most one every kNoticeIntervalMs.
void LiveInflux::SayFailure(const QString& reason) {
  ++failures_unsaid_;
  // Example: a second failure 3 s after a notice only adds to failures_unsaid_; the next failure
  // once 10 s have passed is said with the count of every failure since.
  if (failing_ && since_last_notice_.elapsed() < kNoticeIntervalMs) return;
  notice_("InfluxDB: " + posting_->Poster().Destination().toStdString() + ": " + reason.toStdString() + " (" +
          std::to_string(failures_unsaid_) + (failures_unsaid_ == 1 ? " failed post" : " failed posts") + ", " +
          std::to_string(posting_->Batches().PendingLines()) + " lines waiting, trying again)");
  failing_ = true;
  failures_unsaid_ = 0;
  since_last_notice_.start();
}

void LiveInflux::SayRecovery() {
  // Only a recovery that follows a told failure is said.
  if (!failing_) return;
  failing_ = false;
  failures_unsaid_ = 0;
  notice_("InfluxDB: " + posting_->Poster().Destination().toStdString() + " takes lines again, " +
          std::to_string(posting_->Batches().PendingLines()) + " lines waiting");
}

void LiveInflux::WriteLatestRecord(const RecordStore& store) {
  const DueRecords::Range due = due_.Due(store.RecordCount());
  if (due.Empty()) return;
  std::string line;
  for (int r = due.first; r <= due.last; ++r) {
    line.clear();
    // False means no line came out of the record; it is counted instead of written.
    if (AppendInfluxLine(store.RecordAt(r), tags_, line)) {
      Write(line);
    } else {
      ++untimed_records_;
    }
  }
  due_.Written(due);
}

void LiveInflux::Write(const std::string& line) {
  if (file_ != nullptr && !file_failed_)
    file_failed_ = std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0;
  if (posting_) posting_->Add(line);
}

bool LiveInflux::Finish() {
  SayUntimedRecords(untimed_records_, notice_);
  bool written = true;
  if (file_failed_) {
    notice_(path_ + " could not be written");
    written = false;
  }
  if (!posting_) return written;
  // Whatever is still queued is posted now instead of waiting for the poster's own timing.
  posting_->Poster().PostQueued();
  // Returns when every batch is gone or kFinalPostWait has passed.
  WaitForPoster(posting_->Poster(), kFinalPostWait, [this] { return posting_->Batches().Empty(); });
  // True only when both the posting report and the file writes succeeded.
  return posting_->Report() && written;
}

}  // namespace zk5
