#pragma once

// What the program's HTTP clients share: how a failed request is said, how a
// URL is named in a message, and the growing pause before the next try.

#include <QString>
#include <QUrl>

class QNetworkReply;

namespace zk5 {

// Why a request failed, said without the URL (which may carry a password):
// "HTTP 500: " and the first 200 bytes of the answer's body, blanks
// simplified; Qt's text for a network error ("Connection refused"); "no
// answer" for a request that ran out of time. `status` is the answer's HTTP
// status, 0 when none came.
QString HttpFailure(QNetworkReply& reply, int status);

// True for a valid http or https URL with a host.
bool IsHttpOrHttps(const QUrl& url);

// The URL for a message: without any user name, password or query.
QString UrlForMessages(const QUrl& url);

// The pauses between tries: the first, then twice the one before, at most
// the longest; it starts over with the first when a try succeeds.
class GrowingPause {
 public:
  GrowingPause(int first_ms, int longest_ms) : first_ms_(first_ms), longest_ms_(longest_ms), next_ms_(first_ms) {}

  // The pause to wait now; the next one is twice as long.
  int Take();
  void StartOver() { next_ms_ = first_ms_; }

 private:
  int first_ms_;
  int longest_ms_;
  int next_ms_;
};

}  // namespace zk5
