#pragma once

// The records as InfluxDB line protocol (export/influx_lines.h): written to a
// file or standard output, and posted to an InfluxDB 1.x server's write
// endpoint in batches of 5,000 lines.

#include <QElapsedTimer>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "core/frame_kind.h"
#include "core/record_store.h"
#include "export/influx_lines.h"
#include "export/line_batches.h"
#include "export/retrying_poster.h"

namespace zk5 {

// The tags of this run's lines: `source` as given, the station as conf.ini
// beside the program names it (STATION), if it does.
InfluxTags InfluxTagsOf(const std::string& source);

// The write endpoint: URL's path with "/write" after it, and the query
// db=NAME&precision=ns.
QUrl InfluxWriteUrl(const QUrl& server, const QString& database);

// The lines of every record with a time, to `options.influx_path` and to the
// server of `options.influx_url`, where the options ask for them. A post that
// fails is tried again a few times before the run gives up; a batch the
// server refuses for good (a field type conflict) is given up at once and
// the run goes on with the next. Says on standard error how many records had
// no time and how many lines were refused; false, after saying so, when an
// output could not be written, a line was refused, or STATION cannot tag the
// lines.
bool WriteInfluxOutputs(const Options& options, const RecordStore& store, const InfluxTags& tags);

// The lines of a live run: a record is written and posted when it is
// complete (when LiveJsonLines writes it, with the same calls), again when it
// changes (the server keeps the last point of a time). Posts that fail are
// tried again until the run ends; lines are never dropped while it lasts,
// except a batch the server refuses for good. Failures are said on standard
// error as they happen (a first one at once, then at most one line every
// kNoticeIntervalMs while they go on), and so is the first post that goes
// through after them.
class LiveInflux {
 public:
  LiveInflux(const Options& options, InfluxTags tags);
  ~LiveInflux();

  static constexpr int kNoticeIntervalMs = 10'000;

  // Why the lines cannot be written (the file cannot be opened, STATION
  // cannot tag them); nullopt when they can.
  std::optional<std::string> OpenProblem() const;
  void FrameArriving(FrameKind kind, const RecordStore& store);
  void WriteLatestRecord(const RecordStore& store);
  // Gives the server a last chance to take what is left; false, after saying
  // so, when lines could not be written or posted.
  bool Finish();

 private:
  void Write(const std::string& line);
  void SayFailure(const QString& reason);
  void SayRecovery();

  const Options& options_;
  InfluxTags tags_;
  std::FILE* file_ = nullptr;
  bool file_failed_ = false;
  LineBatches batches_;
  std::unique_ptr<RetryingPoster> poster_;
  QElapsedTimer since_last_notice_;
  int failures_unsaid_ = 0;
  bool failing_ = false;
  bool latest_changed_ = false;
  long untimed_records_ = 0;
};

}  // namespace zk5
