#include "app/influx_output.h"

#include <QCoreApplication>
#include <QUrlQuery>

#include "export/output_file.h"
#include "input/configuration_file.h"

namespace zk5 {
namespace {

constexpr QByteArrayView kLineProtocolType = "text/plain; charset=utf-8";
// A file run gives up on a server that refused this many posts in a row.
constexpr int kFileRunAttempts = 4;
// The longest a run waits at its end for the server to take what is left.
constexpr std::chrono::milliseconds kFinalPostWait{15'000};

void SayUntimed(long untimed_records) {
  if (untimed_records > 0)
    PrintError(std::to_string(untimed_records) + " records without a reception time left out of the InfluxDB lines");
}

// Posts what the queue holds until it is empty or `give_up` says so.
void PostUntilDone(RetryingPoster& poster, const OutgoingQueue& queue, const std::function<bool()>& give_up) {
  poster.PostQueued();
  WaitForPoster(poster, std::nullopt, [&] { return queue.Empty() || give_up(); });
}

// Says what the server did not take: lines it refused for good, and lines
// still waiting; true when it took everything.
bool ReportPosting(const RetryingPoster& poster, const LineBatches& batches) {
  if (batches.SkippedLines() > 0)
    PrintError(std::to_string(batches.SkippedLines()) + " InfluxDB lines were refused by " +
               poster.Destination().toStdString() + " and left out");
  if (batches.Empty()) return batches.SkippedLines() == 0;
  PrintError(std::to_string(batches.PendingLines()) + " InfluxDB lines could not be posted to " +
             poster.Destination().toStdString() + ": " + poster.LastError().toStdString());
  return false;
}

void SayRefusedBatch(const RetryingPoster& poster, const QString& reason) {
  PrintError("InfluxDB: " + poster.Destination().toStdString() +
             " refused a batch of lines for good, left out: " + reason.toStdString());
}

std::string ConfigurationPath() { return QCoreApplication::applicationDirPath().toStdString() + "/conf.ini"; }

// Why the tags' station cannot tag the lines, as a message; nullopt when it
// can.
std::optional<std::string> StationMessage(const InfluxTags& tags) {
  const std::optional<std::string> problem = StationProblem(tags.station);
  if (!problem) return std::nullopt;
  return "STATION in " + ConfigurationPath() + " " + *problem;
}

bool PostInfluxLines(const Options& options, const RecordStore& store, const InfluxTags& tags) {
  LineBatches batches;
  RetryingPoster poster(InfluxWriteUrl(options.influx_url, options.influx_db), kLineProtocolType.toByteArray(),
                        batches);
  poster.SkipRefusedItems();
  QObject::connect(&poster, &RetryingPoster::ItemSkipped,
                   [&](const QString& reason) { SayRefusedBatch(poster, reason); });
  const auto gave_up = [&] { return poster.FailuresInARow() >= kFileRunAttempts; };
  std::string line;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    line.clear();
    if (!AppendInfluxLine(store.RecordAt(r), tags, line)) continue;
    batches.Add(line);
    if (batches.BatchCount() <= 2) continue;
    PostUntilDone(poster, batches, [&] { return batches.BatchCount() <= 2 || gave_up(); });
    if (gave_up()) return ReportPosting(poster, batches);
  }
  PostUntilDone(poster, batches, gave_up);
  return ReportPosting(poster, batches);
}

}  // namespace

InfluxTags InfluxTagsOf(const std::string& source) {
  return {source, LastValueOf(ReadConfigurationFile(ConfigurationPath()), "STATION").value_or("")};
}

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

bool WriteInfluxOutputs(const Options& options, const RecordStore& store, const InfluxTags& tags) {
  if (const std::optional<std::string> problem = StationMessage(tags)) {
    PrintError(*problem + ": no InfluxDB lines written");
    return false;
  }
  bool written = true;
  if (!options.influx_path.empty()) {
    const InfluxText text = InfluxLinesOf(store, tags);
    OutputFile output(options.influx_path);
    output.Write(text.lines);
    if (!output.Commit()) {
      PrintError(options.influx_path + " could not be written: " + output.Error());
      written = false;
    }
  }
  if (!options.influx_url.isEmpty()) written &= PostInfluxLines(options, store, tags);
  long untimed = 0;
  for (int r = 1; r <= store.RecordCount(); ++r) untimed += store.ReceivedMsAt(r) == kUnknownTime ? 1 : 0;
  SayUntimed(untimed);
  return written;
}

LiveInflux::LiveInflux(const Options& options, InfluxTags tags) : options_(options), tags_(std::move(tags)) {
  if (!options.influx_path.empty())
    file_ = options.influx_path == "-" ? stdout : std::fopen(options.influx_path.c_str(), "wb");
  if (!options.influx_url.isEmpty()) {
    poster_ = std::make_unique<RetryingPoster>(InfluxWriteUrl(options.influx_url, options.influx_db),
                                               kLineProtocolType.toByteArray(), batches_);
    poster_->SkipRefusedItems();
    QObject::connect(poster_.get(), &RetryingPoster::PostFailed, [this](const QString& reason) { SayFailure(reason); });
    QObject::connect(poster_.get(), &RetryingPoster::ItemPosted, [this] { SayRecovery(); });
    QObject::connect(poster_.get(), &RetryingPoster::ItemSkipped,
                     [this](const QString& reason) { SayRefusedBatch(*poster_, reason); });
  }
}

LiveInflux::~LiveInflux() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
}

std::optional<std::string> LiveInflux::OpenProblem() const {
  if (std::optional<std::string> problem = StationMessage(tags_)) return problem;
  if (!options_.influx_path.empty() && file_ == nullptr) return options_.influx_path + " could not be written";
  return std::nullopt;
}

// The first failure of a stretch is said at once; later ones are counted and
// said with the next notice, at most one every kNoticeIntervalMs.
void LiveInflux::SayFailure(const QString& reason) {
  ++failures_unsaid_;
  if (failing_ && since_last_notice_.elapsed() < kNoticeIntervalMs) return;
  PrintError("InfluxDB: " + poster_->Destination().toStdString() + ": " + reason.toStdString() + " (" +
             std::to_string(failures_unsaid_) + (failures_unsaid_ == 1 ? " failed post" : " failed posts") + ", " +
             std::to_string(batches_.PendingLines()) + " lines waiting, trying again)");
  failing_ = true;
  failures_unsaid_ = 0;
  since_last_notice_.start();
}

void LiveInflux::SayRecovery() {
  if (!failing_) return;
  failing_ = false;
  failures_unsaid_ = 0;
  PrintError("InfluxDB: " + poster_->Destination().toStdString() + " takes lines again, " +
             std::to_string(batches_.PendingLines()) + " lines waiting");
}

void LiveInflux::FrameArriving(FrameKind kind, const RecordStore& store) {
  if (kind == FrameKind::kHousekeeping) WriteLatestRecord(store);
  latest_changed_ = true;
}

void LiveInflux::WriteLatestRecord(const RecordStore& store) {
  if (!latest_changed_ || store.RecordCount() == 0) return;
  latest_changed_ = false;
  std::string line;
  if (!AppendInfluxLine(store.RecordAt(store.RecordCount()), tags_, line)) {
    ++untimed_records_;
    return;
  }
  Write(line);
}

void LiveInflux::Write(const std::string& line) {
  if (file_ != nullptr && !file_failed_)
    file_failed_ = std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0;
  if (poster_) {
    batches_.Add(line);
    poster_->PostQueued();
  }
}

bool LiveInflux::Finish() {
  SayUntimed(untimed_records_);
  bool written = true;
  if (file_failed_) {
    PrintError(options_.influx_path + " could not be written");
    written = false;
  }
  if (!poster_) return written;
  poster_->PostQueued();
  WaitForPoster(*poster_, kFinalPostWait, [this] { return batches_.Empty(); });
  return ReportPosting(*poster_, batches_) && written;
}

}  // namespace zk5
