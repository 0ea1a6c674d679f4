#pragma once

// The records as InfluxDB line protocol (export/influx_lines.h), written to a
// file or standard output, and posted to an InfluxDB 1.x server's write
// endpoint in batches of 5,000 lines.

#include <QString>
#include <QUrl>
#include <functional>
#include <string>

#include "core/record_store.h"
#include "export/influx_lines.h"
#include "export/line_batches.h"
#include "export/retrying_poster.h"

namespace zk5 {

// Where a run's InfluxDB lines go, each empty when not asked for: a file
// ("-" is standard output), and a server with the database to write into.
struct InfluxOutputs {
  std::string path;
  QUrl server;
  QString database = "zabrelk5";
};

// Told what went wrong, what came right again, what was left out.
using InfluxNotice = std::function<void(const std::string& text)>;

// The write endpoint: URL's path with "/write" after it, and the query
// db=NAME&precision=ns.
QUrl InfluxWriteUrl(const QUrl& server, const QString& database);

// Lines posted to the server's write endpoint in batches. A batch the server
// refuses for good (a field type conflict) is said and given up, and the
// posting goes on with the next.
class InfluxPosting {
 public:
  InfluxPosting(const InfluxOutputs& outputs, InfluxNotice notice,
                RetryingPoster::Timing timing = RetryingPoster::Timing{});

  LineBatches& Batches() { return batches_; }
  RetryingPoster& Poster() { return poster_; }
  // Adds a line and posts it at once, unless a post is out or waits for a
  // retry: it then goes with the next post.
  void Add(const std::string& line);
  // Says what the server did not take: lines it refused for good, and lines
  // still waiting; true when it took everything.
  bool Report() const;

 private:
  InfluxNotice notice_;
  LineBatches batches_;
  RetryingPoster poster_;
};

// "12 records without a reception time left out of the InfluxDB lines",
// said when there are any.
void SayUntimedRecords(long untimed_records, const InfluxNotice& notice);

// The lines of every record with a time, to the outputs asked for. A post
// that fails is tried again a few times before the run gives up. Says how
// many records had no time and how many lines were refused; false, after
// saying so, when an output could not be written or a line was refused.
bool WriteInfluxLines(const InfluxOutputs& outputs, const RecordStore& store, const InfluxTags& tags,
                      const InfluxNotice& notice);

}  // namespace zk5
