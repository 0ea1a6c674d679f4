#pragma once

// A small HTTP/1.1 server on a loopback port, played by a test or the
// reliability harness: it keeps every request it is sent and answers each
// with the next status of its script (the last one once the script runs out),
// after that answer's delay. A new script may be given at any time; answers
// already waiting for their delay keep theirs.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <map>
#include <vector>

namespace zk5::peers {

struct HttpRequest {
  QByteArray method;
  QByteArray path;
  QByteArray content_type;
  QByteArray body;
  int answered_status = 0;  // the status once the answer has been written, 0 before
};

struct HttpAnswer {
  int status = 201;
  int delay_ms = 0;
};

class HttpServer {
 public:
  explicit HttpServer(std::deque<HttpAnswer> script, quint16 port = 0) : script_(std::move(script)) {
    server_.listen(QHostAddress::LocalHost, port);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(*socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  bool IsListening() const { return server_.isListening(); }
  quint16 Port() const { return server_.serverPort(); }
  QString Url(const QString& path = "/api/telemetry/") const {
    return QString("http://127.0.0.1:%1%2").arg(Port()).arg(path);
  }
  const std::vector<HttpRequest>& Requests() const { return requests_; }
  void SetScript(std::deque<HttpAnswer> script) { script_ = std::move(script); }

 private:
  void Read(QTcpSocket& socket) {
    QByteArray& buffer = buffers_[&socket];
    buffer += socket.readAll();
    for (;;) {
      const qsizetype header_end = buffer.indexOf("\r\n\r\n");
      if (header_end < 0) return;
      HttpRequest request;
      qsizetype body_length = 0;
      const QList<QByteArray> lines = buffer.left(header_end).split('\n');
      const QList<QByteArray> request_line = lines.front().trimmed().split(' ');
      request.method = request_line.value(0);
      request.path = request_line.value(1);
      for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") body_length = value.toLongLong();
        if (name == "content-type") request.content_type = value;
      }
      if (buffer.size() < header_end + 4 + body_length) return;
      request.body = buffer.mid(header_end + 4, body_length);
      buffer.remove(0, header_end + 4 + body_length);
      requests_.push_back(request);
      Answer(socket, requests_.size() - 1, NextAnswer());
    }
  }

  HttpAnswer NextAnswer() {
    const HttpAnswer answer = script_.front();
    if (script_.size() > 1) script_.pop_front();
    return answer;
  }

  void Answer(QTcpSocket& socket, std::size_t request, const HttpAnswer& answer) {
    const QByteArray body = answer.status / 100 == 2 ? "" : "{\"error\":\"refused\"}";
    const QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) +
                            " Answer\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nContent-Type: application/json\r\n\r\n" + body;
    QTimer::singleShot(answer.delay_ms, &socket, [this, &socket, request, text, status = answer.status] {
      socket.write(text);
      requests_[request].answered_status = status;
    });
  }

  QTcpServer server_;
  std::deque<HttpAnswer> script_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  std::vector<HttpRequest> requests_;
};

}  // namespace zk5::peers
