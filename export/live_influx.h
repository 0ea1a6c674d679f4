#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/frame_kind.h"
#include "core/record_store.h"
#include "export/due_records.h"
#include "export/influx_posting.h"

namespace zk5 {

// The InfluxDB lines of a live run: a record is written and posted when it
// is complete (when LiveJsonLines writes it, with the same calls), again when
// it changes (the server keeps the last point of a time). Posts that fail are
// tried again until the run ends; lines are never dropped while it lasts,
// except a batch the server refuses for good. Failures are told as they
// happen (a first one at once, then at most one notice every
// kNoticeIntervalMs while they go on), and so is the first post that goes
// through after them. Posting needs the event loop of the thread it runs on.
class LiveInflux {
 public:
  static constexpr int kNoticeIntervalMs = 10'000;
  // The longest Finish waits for the server to take what is left.
  static constexpr std::chrono::milliseconds kFinalPostWait{15'000};

  // The file ("-" is standard output) is created, or emptied, at once.
  LiveInflux(const InfluxOutputs& outputs, InfluxTags tags, InfluxNotice notice,
             RetryingPoster::Timing timing = RetryingPoster::Timing{});
  ~LiveInflux();
  LiveInflux(const LiveInflux&) = delete;
  LiveInflux& operator=(const LiveInflux&) = delete;

  // Why the lines cannot be written (the file cannot be opened); nullopt
  // when they can.
  std::optional<std::string> OpenProblem() const;
  const InfluxTags& Tags() const { return tags_; }
  // A frame of this kind is about to be decoded into `store`.
  void FrameArriving(FrameKind kind, const RecordStore& store) {
    due_.FrameArriving(kind, [&] { WriteLatestRecord(store); });
  }
  // Writes and posts the latest record when it changed since.
  void WriteLatestRecord(const RecordStore& store);
  // Gives the server a last chance to take what is left; false, after saying
  // so, when lines could not be written or posted.
  bool Finish();

 private:
  void Write(const std::string& line);
  void SayFailure(const QString& reason);
  void SayRecovery();

  std::string path_;
  InfluxTags tags_;
  InfluxNotice notice_;
  std::FILE* file_ = nullptr;
  bool file_failed_ = false;
  std::unique_ptr<InfluxPosting> posting_;
  DueRecords due_;
  QElapsedTimer since_last_notice_;
  int failures_unsaid_ = 0;
  bool failing_ = false;
  long untimed_records_ = 0;
};

}  // namespace zk5
