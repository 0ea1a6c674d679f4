/*
 * Posts queued items one at a time and decides from each answer whether the front item is dropped,
 * skipped or retried after a growing pause. PostQueued starts a post only when none is out, no
 * retry waits and the queue holds something. The manager's finished signal reaches Answered, which
 * calls PostQueued again after a success or a skip, or arms the single-shot retry timer whose
 * timeout calls PostQueued. WaitForPoster runs a local event loop over the poster's three signals.
 */
#include "export/retrying_poster.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zk5 {
namespace {

bool IsSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

RetryingPoster::RetryingPoster(const QUrl& url, const QByteArray& content_type, OutgoingQueue& queue, Timing timing)
    : url_(url),
      content_type_(content_type),
      queue_(queue),
      timing_(timing),
      pause_(timing.first_retry_ms, timing.longest_retry_ms) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &RetryingPoster::PostQueued);
  // One request is in flight at a time: the manager's answers are its.
  connect(&network_, &QNetworkAccessManager::finished, this, &RetryingPoster::Answered);
}

void RetryingPoster::PostQueued() {
  // Returning while a retry waits keeps items queued meanwhile behind the item being retried.
  if (in_flight_ || retry_.isActive() || queue_.Empty()) return;
  PostFront();
}

void RetryingPoster::PostFront() {
  QNetworkRequest request(url_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, content_type_);
  request.setTransferTimeout(timing_.answer_timeout_ms);
  in_flight_ = true;
  network_.post(request, QByteArray::fromStdString(queue_.SealFrontBody()));
}

void RetryingPoster::Answered(QNetworkReply* reply) {
  reply->deleteLater();
  in_flight_ = false;
  // A reply with no HTTP answer, such as a refused connection or a transfer timeout, has no status
  // attribute, so status reads 0 and takes the retry branch.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (skip_refused_ && IsRefusedForGood(status)) {
    SkipFront(HttpFailure(*reply, status));
    return;
  }
  if (!IsSuccess(status) || reply->error() != QNetworkReply::NoError) {
    RetryLater(HttpFailure(*reply, status));
    return;
  }
  queue_.DropFront();
  ++posted_;
  failures_in_a_row_ = 0;
  // After a success the next failure waits first_retry_ms again.
  pause_.StartOver();
  emit ItemPosted();
  PostQueued();
}

void RetryingPoster::SkipFront(const QString& reason) {
  queue_.SkipFront();
  ++skipped_;
  last_error_ = reason;
  failures_in_a_row_ = 0;
  pause_.StartOver();
  emit ItemSkipped(reason);
  PostQueued();
}

void RetryingPoster::RetryLater(const QString& reason) {
  last_error_ = reason;
  ++failures_in_a_row_;
  retry_.start(pause_.Take());
  emit PostFailed(reason);
}

bool WaitForPoster(RetryingPoster& poster, std::optional<std::chrono::milliseconds> limit,
                   const std::function<bool()>& done) {
  bool held = done();
  if (held) return true;
  QEventLoop loop;
  const auto quit_when_done = [&] {
    // held stops a second signal, arriving before exec returns, from calling done or quit again.
    if (held || !done()) return;
    held = true;
    loop.quit();
  };
  QObject::connect(&poster, &RetryingPoster::ItemPosted, &loop, quit_when_done);
  QObject::connect(&poster, &RetryingPoster::PostFailed, &loop, quit_when_done);
  QObject::connect(&poster, &RetryingPoster::ItemSkipped, &loop, quit_when_done);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (limit) deadline.start(*limit);
  loop.exec();
  // False when the deadline quit the loop first; with no limit only done can end it.
  return held;
}

bool IsRefusedForGood(int status) {
  return status >= 400 && status < 500 && status != 401 && status != 403 && status != 404 && status != 408 &&
         status != 429;
}

}  // namespace zk5
