#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "export/outgoing_queue.h"
#include "input/http_client.h"

namespace zk5 {

// Posts the items of a queue to one URL over HTTP(S), one request at a time,
// oldest first. An item leaves the queue only when the server answers 2xx;
// any other answer, a server that cannot be reached or does not answer within
// the timeout leaves it at the front, and it is posted again after 1, 2, 4 ...
// at most 30 seconds. A poster told to skip refused items gives up an item
// the server refuses for good (IsRefusedForGood) instead, and goes on with
// the next. Certificates are checked as Qt Network checks them.
class RetryingPoster : public QObject {
  Q_OBJECT

 public:
  struct Timing {
    int first_retry_ms = 1000;
    int longest_retry_ms = 30'000;
    int answer_timeout_ms = 10'000;
  };

  RetryingPoster(const QUrl& url, const QByteArray& content_type, OutgoingQueue& queue, Timing timing);
  RetryingPoster(const QUrl& url, const QByteArray& content_type, OutgoingQueue& queue)
      : RetryingPoster(url, content_type, queue, Timing{}) {}

  // From now on an item the server refuses for good is given up.
  void SkipRefusedItems() { skip_refused_ = true; }

  // Starts posting what the queue holds, unless a post is out or a retry is
  // waiting: then the new items go after it.
  void PostQueued();

  // Nothing out and nothing waiting for a retry.
  bool Idle() const { return !in_flight_ && !retry_.isActive(); }
  bool PostInFlight() const { return in_flight_; }
  long Posted() const { return posted_; }
  // Items given up as refused for good.
  long Skipped() const { return skipped_; }
  // The pause before the retry that waits; 0 while none waits.
  int RetryPauseMs() const { return retry_.isActive() ? retry_.interval() : 0; }
  // Failed posts one after another since the last one the server took.
  int FailuresInARow() const { return failures_in_a_row_; }
  // Why the last post failed ("HTTP 500: ...", "Connection refused"); empty
  // when none has.
  const QString& LastError() const { return last_error_; }
  // The URL without any user name or password, for messages.
  QString Destination() const { return UrlForMessages(url_); }

 signals:
  void ItemPosted();
  void PostFailed(const QString& reason);
  // An item was refused for good and given up.
  void ItemSkipped(const QString& reason);

 private:
  void PostFront();
  void Answered(class QNetworkReply* reply);
  void RetryLater(const QString& reason);
  void SkipFront(const QString& reason);

  QUrl url_;
  QByteArray content_type_;
  OutgoingQueue& queue_;
  Timing timing_;
  QNetworkAccessManager network_;
  QTimer retry_;
  GrowingPause pause_;
  bool in_flight_ = false;
  long posted_ = 0;
  long skipped_ = 0;
  bool skip_refused_ = false;
  int failures_in_a_row_ = 0;
  QString last_error_;
};

// Runs the event loop until `done` holds or `limit` (when given) has passed.
// `done` is looked at first and then at each answer of the poster (an item
// taken, a post failed, an item given up), at once, before the poster posts
// anything else. True when it held, false when the time ran out.
bool WaitForPoster(RetryingPoster& poster, std::optional<std::chrono::milliseconds> limit,
                   const std::function<bool()>& done);

// An answer that says the request itself is at fault, so that sending it
// again would be refused again: 400 (InfluxDB's field type conflicts and
// unparsable lines), 413 and the other 4xx, but not 401/403 (credentials,
// mended on the server), 404 (a database still to be made), 408 and 429 (the
// server's load).
bool IsRefusedForGood(int status);

}  // namespace zk5
