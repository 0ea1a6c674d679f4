/*
 * Helpers shared by HTTP clients: failure texts, URLs for messages and a doubling retry pause.
 */
#include "input/http_client.h"

#include <QNetworkReply>
#include <algorithm>

namespace zk5 {

QString HttpFailure(QNetworkReply& reply, int status) {
  if (status == 0) return reply.error() == QNetworkReply::OperationCanceledError ? "no answer" : reply.errorString();
  QString text = QString("HTTP %1").arg(status);
  // Reading takes up to 200 body bytes off the reply.
  const QByteArray body = reply.read(200).simplified();
  if (!body.isEmpty()) text += ": " + QString::fromUtf8(body);
  return text;
}

bool IsHttpOrHttps(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() && (url.scheme() == "http" || url.scheme() == "https");
}

QString UrlForMessages(const QUrl& url) { return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery); }

int GrowingPause::Take() {
  const int pause = next_ms_;
  // Example: first 500 and longest 4000 give 500, 1000, 2000, 4000, 4000 until StartOver.
  next_ms_ = std::min(2 * next_ms_, longest_ms_);
  return pause;
}

}  // namespace zk5
