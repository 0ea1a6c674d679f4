/*
 * Sends line-protocol text to a file and to an InfluxDB server. InfluxPosting joins a LineBatches
 * queue to a RetryingPoster aimed at the write endpoint, and it passes on to the notice each batch
 * the server refused for good. Report then sums up the lines that were refused and the lines still
 * waiting. WriteInfluxLines writes the file first, then posts record by record through PostLines,
 * and last counts the records without a time.
 */
#include "export/influx_posting.h"

#include <QUrlQuery>

#include "export/output_file.h"

namespace zk5 {
namespace {

constexpr QByteArrayView kLineProtocolType = "text/plain; charset=utf-8";
// A file run gives up on a server that refused this many posts in a row.
constexpr int kFileRunAttempts = 4;

// Posts what the queue holds until it is empty or `give_up` says so.
void PostUntilDone(RetryingPoster& poster, const OutgoingQueue& queue, const std::function<bool()>& give_up) {
  // PostQueued starts a post. WaitForPoster then returns once the queue is empty or give_up holds.
  poster.PostQueued();
  WaitForPoster(poster, std::nullopt, [&] { return queue.Empty() || give_up(); });
}

bool PostLines(const InfluxOutputs& outputs, const RecordStore& store, const InfluxTags& tags,
               const InfluxNotice& notice) {
  InfluxPosting posting(outputs, notice);
  RetryingPoster& poster = posting.Poster();
  LineBatches& batches = posting.Batches();
  // With kFileRunAttempts at 4, the run stops after four failed posts in a row.
  const auto gave_up = [&] { return poster.FailuresInARow() >= kFileRunAttempts; };
  std::string line;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    line.clear();
    if (!AppendInfluxLine(store.RecordAt(r), tags, line)) continue;
    batches.Add(line);
    // Posting starts only once a third batch exists and stops again when two are left, so at most
    // about three batches of lines are held while the store is read.
    if (batches.BatchCount() <= 2) continue;
    PostUntilDone(poster, batches, [&] { return batches.BatchCount() <= 2 || gave_up(); });
    // Returning here leaves the later records unread. Report then speaks only of the lines still
    // in the batches.
    if (gave_up()) return posting.Report();
  }
  PostUntilDone(poster, batches, gave_up);
  return posting.Report();
}

}  // namespace

QUrl InfluxWriteUrl(const QUrl& server, const QString& database) {
  QUrl url = server;
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + "/write");
  QUrlQuery query;
  query.addQueryItem("db", database);
  query.addQueryItem("precision", "ns");
  url.setQuery(query);
  return url;
}

InfluxPosting::InfluxPosting(const InfluxOutputs& outputs, InfluxNotice notice, RetryingPoster::Timing timing)
    : notice_(std::move(notice)),
      poster_(InfluxWriteUrl(outputs.server, outputs.database), kLineProtocolType.toByteArray(), batches_, timing) {
  // Without SkipRefusedItems the poster would stay on a refused batch. With it, the poster moves
  // on and emits ItemSkipped, which the lambda turns into a notice through `this`.
  poster_.SkipRefusedItems();
  QObject::connect(&poster_, &RetryingPoster::ItemSkipped, [this](const QString& reason) {
    notice_("InfluxDB: " + poster_.Destination().toStdString() +
            " refused a batch of lines for good, left out: " + reason.toStdString());
  });
}

void InfluxPosting::Add(const std::string& line) {
  batches_.Add(line);
  poster_.PostQueued();
}

bool InfluxPosting::Report() const {
  if (batches_.SkippedLines() > 0)
    notice_(std::to_string(batches_.SkippedLines()) + " InfluxDB lines were refused by " +
            poster_.Destination().toStdString() + " and left out");
  // An empty queue counts as success only if no line was skipped on the way.
  if (batches_.Empty()) return batches_.SkippedLines() == 0;
  notice_(std::to_string(batches_.PendingLines()) + " InfluxDB lines could not be posted to " +
          poster_.Destination().toStdString() + ": " + poster_.LastError().toStdString());
  return false;
}

void SayUntimedRecords(long untimed_records, const InfluxNotice& notice) {
  if (untimed_records > 0)
    notice(std::to_string(untimed_records) + " records without a reception time left out of the InfluxDB lines");
}

bool WriteInfluxLines(const InfluxOutputs& outputs, const RecordStore& store, const InfluxTags& tags,
                      const InfluxNotice& notice) {
  bool written = true;
  if (!outputs.path.empty()) {
    const InfluxText text = InfluxLinesOf(store, tags);
    OutputFile output(outputs.path);
    output.Write(text.lines);
    if (!output.Commit()) {
      notice(outputs.path + " could not be written: " + output.Error());
      written = false;
    }
  }
  // PostLines runs even after the file failed, and &= keeps that failure in the result.
  if (!outputs.server.isEmpty()) written &= PostLines(outputs, store, tags, notice);
  long untimed = 0;
  // The untimed records are counted here from ReceivedMsAt, because the posting path keeps no such
  // count and the file path's count exists only when a file was asked for.
  for (int r = 1; r <= store.RecordCount(); ++r) untimed += store.ReceivedMsAt(r) == kUnknownTime ? 1 : 0;
  SayUntimedRecords(untimed, notice);
  return written;
}

}  // namespace zk5
