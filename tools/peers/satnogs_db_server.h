#pragma once

// The SatNOGS DB's telemetry API on a loopback port, played by a test:
//
//   GET /api/telemetry/?satellite=<NORAD_ID>[&start=<ISO>][&end=<ISO>][&cursor=<page>]
//   Authorization: Token <token>
//
// answered with the items it holds whose timestamp lies from start to end
// (both included; items without a readable timestamp always), newest first,
// `page_size` items a page as a JSON list, and a header
// `Link: <...>; rel="prev", <...>; rel="next"` naming the pages before and
// after (the last page names no next one). A request without the token is
// answered 401, one for another satellite 400. It keeps every request, and
// plays the faults it is given on the requests that come next, one each.

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <map>
#include <vector>

namespace zk5::peers {

struct SatnogsDbRequest {
  QByteArray target;  // path and query as sent
  QUrlQuery query;
  QByteArray authorization;
  qint64 received_ms;  // since the server started
};

enum class SatnogsDbFault {
  kNone,
  kTooManyRequests,  // 429 with Retry-After: 1
  kServerError,      // 500, its body repeating the Authorization header, as a careless server might
  kCutMidBody,       // the page's headers and half its body, then the connection closed
  kNoAnswer,         // nothing at all
  kNotAList,         // 200 with a proxy's HTML page
  kMoved,            // 302 to the same path and query where the Link header says the pages lie
};

class SatnogsDbServer {
 public:
  SatnogsDbServer(QByteArray token, QByteArray norad_id, std::vector<QJsonValue> items_newest_first, int page_size)
      : token_(std::move(token)),
        norad_id_(std::move(norad_id)),
        items_(std::move(items_newest_first)),
        page_size_(page_size) {
    clock_.start();
    server_.listen(QHostAddress::LocalHost);
    next_link_origin_ = Url();
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(*socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
          buffers_.erase(socket);
          socket->deleteLater();
        });
      }
    });
  }

  bool IsListening() const { return server_.isListening(); }
  // http://127.0.0.1:PORT, the SATNOGS_DB_URL of this server.
  QString Url() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
  const std::vector<SatnogsDbRequest>& Requests() const { return requests_; }

  // The faults of the next requests, in order; they are answered as usual
  // once the faults have run out.
  void SetFaults(std::deque<SatnogsDbFault> faults) { faults_ = std::move(faults); }
  // Where the Link header says the other pages lie: this server unless set.
  void SetNextLinkOrigin(const QString& origin) { next_link_origin_ = origin; }

 private:
  static constexpr char kPath[] = "/api/telemetry/";

  void Read(QTcpSocket& socket) {
    QByteArray& buffer = buffers_[&socket];
    buffer += socket.readAll();
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
      const QList<QByteArray> lines = buffer.left(end).split('\n');
      buffer.remove(0, end + 4);
      SatnogsDbRequest request{lines.front().trimmed().split(' ').value(1), {}, {}, clock_.elapsed()};
      request.query = QUrlQuery(QUrl::fromEncoded(request.target));
      for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().toLower() == "authorization")
          request.authorization = line.mid(colon + 1).trimmed();
      }
      requests_.push_back(request);
      Answer(socket, request);
    }
  }

  void Answer(QTcpSocket& socket, const SatnogsDbRequest& request) {
    const SatnogsDbFault fault = faults_.empty() ? SatnogsDbFault::kNone : faults_.front();
    if (!faults_.empty()) faults_.pop_front();
    if (request.authorization != "Token " + token_) {
      Write(socket, 401, {}, R"({"detail":"Invalid token."})");
    } else if (QUrl::fromEncoded(request.target).path() != kPath ||
               request.query.queryItemValue("satellite") != norad_id_) {
      Write(socket, 400, {}, R"({"detail":"Unknown satellite."})");
    } else if (fault == SatnogsDbFault::kTooManyRequests) {
      Write(socket, 429, "Retry-After: 1\r\n", R"({"detail":"Request was throttled."})");
    } else if (fault == SatnogsDbFault::kServerError) {
      Write(socket, 500, {}, R"({"detail":"Server Error","authorization":")" + request.authorization + "\"}");
    } else if (fault == SatnogsDbFault::kNotAList) {
      Write(socket, 200, {}, "<html>Service busy</html>");
    } else if (fault == SatnogsDbFault::kMoved) {
      Write(socket, 302, "Location: " + next_link_origin_.toUtf8() + request.target + "\r\n", {});
    } else if (fault != SatnogsDbFault::kNoAnswer) {
      WritePage(socket, request.query, fault == SatnogsDbFault::kCutMidBody);
    }
  }

  void WritePage(QTcpSocket& socket, QUrlQuery query, bool cut) {
    const std::vector<QJsonValue> items = ItemsWithin(query);
    const int page = std::max(query.queryItemValue("cursor").toInt(), 1);
    QJsonArray list;
    for (std::size_t i = (page - 1) * page_size_; i < items.size() && i < std::size_t(page) * page_size_; ++i) {
      list.append(items[i]);
    }
    QByteArray links;
    const auto link_to = [&](int other_page, const char* relation) {
      query.removeAllQueryItems("cursor");
      query.addQueryItem("cursor", QString::number(other_page));
      if (!links.isEmpty()) links += ", ";
      links += "<" + (next_link_origin_ + kPath + "?" + query.toString(QUrl::FullyEncoded)).toUtf8() + ">; rel=\"" +
               relation + "\"";
    };
    if (page > 1) link_to(page - 1, "prev");
    if (std::size_t(page) * page_size_ < items.size()) link_to(page + 1, "next");
    const QByteArray body = QJsonDocument(list).toJson(QJsonDocument::Compact);
    Write(socket, 200, links.isEmpty() ? QByteArray() : "Link: " + links + "\r\n", body, cut);
  }

  std::vector<QJsonValue> ItemsWithin(const QUrlQuery& query) const {
    const QDateTime start = QDateTime::fromString(query.queryItemValue("start"), Qt::ISODate);
    const QDateTime end = QDateTime::fromString(query.queryItemValue("end"), Qt::ISODate);
    std::vector<QJsonValue> within;
    for (const QJsonValue& item : items_) {
      const QDateTime time = QDateTime::fromString(item.toObject().value("timestamp").toString(), Qt::ISODateWithMs);
      const bool in_span = !time.isValid() || ((!start.isValid() || time >= start) && (!end.isValid() || time <= end));
      if (in_span) within.push_back(item);
    }
    return within;
  }

  static void Write(QTcpSocket& socket, int status, const QByteArray& headers, const QByteArray& body,
                    bool cut = false) {
    socket.write("HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n");
    socket.write(cut ? body.left(body.size() / 2) : body);
    if (cut) socket.disconnectFromHost();
  }

  QByteArray token_;
  QByteArray norad_id_;
  std::vector<QJsonValue> items_;
  std::size_t page_size_;
  QString next_link_origin_;
  QElapsedTimer clock_;
  std::deque<SatnogsDbFault> faults_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  std::vector<SatnogsDbRequest> requests_;
  // Last, so that its connections, which may still say they closed, go
  // before anything they touch.
  QTcpServer server_;
};

}  // namespace zk5::peers
