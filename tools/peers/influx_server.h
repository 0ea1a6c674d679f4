#pragma once

// A real InfluxDB 1.x server (Debian's influxd) for a test or the reliability
// harness: its own configuration and data folders in the given folder, its
// HTTP and RPC ports free loopback ports, reporting to the outside switched
// off. It can be stopped and started again on the same ports with the same
// data.

#include <QtCore/qtestsupport_core.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/peers/loopback_port.h"

namespace zk5::peers {

class InfluxServer {
 public:
  static constexpr int kStartMs = 20'000;

  struct Answer {
    int status = 0;
    QByteArray body;
    QJsonObject results;  // the body as JSON
  };

  explicit InfluxServer(const std::string& folder) : http_port_(FreeLoopbackPort()) {
    std::filesystem::create_directories(folder);
    config_ = folder + "/influxdb.conf";
    std::ofstream(config_) << ConfigText(folder, http_port_, FreeLoopbackPort());
    process_.setProcessChannelMode(QProcess::MergedChannels);
  }
  ~InfluxServer() { Stop(); }

  // Starts influxd and waits until it answers; false when it does not.
  bool Start() {
    process_.start("influxd", {"-config", QString::fromStdString(config_)});
    if (!process_.waitForStarted()) return false;
    return QTest::qWaitFor([&] { return Get("/ping", {}).first == 204; }, kStartMs);
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10'000)) process_.kill();
    process_.waitForFinished();
  }
  // What influxd has printed so far.
  QByteArray Log() { return process_.readAll(); }

  QString Url() const { return QString("http://127.0.0.1:%1").arg(http_port_); }

  // Writes line protocol into the database; the HTTP status.
  int Write(const QString& database, const QByteArray& lines) {
    QUrl url(Url() + "/write");
    url.setQuery(QUrlQuery{{"db", database}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    return Wait(network_.post(request, lines)).first;
  }

  // Runs an InfluxQL statement against the database.
  Answer Query(const QString& database, const QString& statement) {
    QUrlQuery query;
    query.addQueryItem("db", database);
    query.addQueryItem("epoch", "ms");
    query.addQueryItem("q", statement);
    const auto [status, body] = Post("/query", query);
    return {status, body, QJsonDocument::fromJson(body).object()};
  }

  // The rows of a SELECT's answer, each column by name.
  static std::vector<QJsonObject> RowsOf(const QJsonObject& results) {
    const QJsonObject series = results["results"][0]["series"][0].toObject();
    const QJsonArray columns = series["columns"].toArray();
    std::vector<QJsonObject> rows;
    for (const QJsonValue& values : series["values"].toArray()) {
      QJsonObject row;
      for (qsizetype c = 0; c < columns.size(); ++c) row[columns[c].toString()] = values[c];
      rows.push_back(row);
    }
    return rows;
  }

 private:
  static std::string ConfigText(const std::string& root, quint16 http_port, quint16 rpc_port) {
    return "reporting-disabled = true\n"
           "bind-address = \"127.0.0.1:" +
           std::to_string(rpc_port) +
           "\"\n"
           "[meta]\n  dir = \"" +
           root +
           "/meta\"\n"
           "[data]\n  dir = \"" +
           root + "/data\"\n  wal-dir = \"" + root +
           "/wal\"\n"
           "  query-log-enabled = false\n"
           "[monitor]\n  store-enabled = false\n"
           "[http]\n  bind-address = \"127.0.0.1:" +
           std::to_string(http_port) +
           "\"\n  log-enabled = false\n"
           "[logging]\n  level = \"warn\"\n";
  }

  std::pair<int, QByteArray> Get(const QString& path, const QUrlQuery& query) {
    QUrl url(Url() + path);
    url.setQuery(query);
    return Wait(network_.get(QNetworkRequest(url)));
  }
  std::pair<int, QByteArray> Post(const QString& path, const QUrlQuery& form) {
    QNetworkRequest request(QUrl(Url() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return Wait(network_.post(request, form.query(QUrl::FullyEncoded).toUtf8()));
  }
  static std::pair<int, QByteArray> Wait(QNetworkReply* reply) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    reply->deleteLater();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
  }

  quint16 http_port_;
  std::string config_;
  QProcess process_;
  QNetworkAccessManager network_;
};

}  // namespace zk5::peers
