#pragma once

// A real InfluxDB 1.x server (Debian's influxd) for one test: its own
// configuration and data folders in the test's folder, its HTTP and RPC
// ports free loopback ports, reporting to the outside switched off.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>

#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"

namespace zk5::fixtures {

class InfluxServer {
 public:
  explicit InfluxServer(const TempDir& dir) : http_port_(FreePort()) {
    const std::string root = dir.PathOf("influxdb");
    const std::string config = dir.Write("influxdb.conf", ConfigText(root, http_port_, FreePort()));
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start("influxd", {"-config", QString::fromStdString(config)});
    EXPECT_TRUE(process_.waitForStarted()) << "influxd is installed by scripts/setup";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Get("/ping", {}).first == 204; }, kWaitMs))
        << process_.readAll().toStdString();
  }
  ~InfluxServer() {
    process_.terminate();
    if (!process_.waitForFinished(10'000)) process_.kill();
    process_.waitForFinished();
  }

  QString Url() const { return QString("http://127.0.0.1:%1").arg(http_port_); }

  // Writes line protocol into the database; the HTTP status.
  int Write(const QString& database, const QByteArray& lines) {
    QUrl url(Url() + "/write");
    url.setQuery(QUrlQuery{{"db", database}});
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    return Wait(network_.post(request, lines)).first;
  }

  // Runs an InfluxQL statement against the database; its "results" answer.
  QJsonObject Query(const QString& database, const QString& statement) {
    QUrlQuery query;
    query.addQueryItem("db", database);
    query.addQueryItem("epoch", "ms");
    query.addQueryItem("q", statement);
    const auto [status, body] = Post("/query", query);
    EXPECT_EQ(status, 200) << body.toStdString();
    return QJsonDocument::fromJson(body).object();
  }

  // The rows of a SELECT, each column by name.
  std::vector<QJsonObject> Rows(const QString& database, const QString& select) {
    const QJsonObject answer = Query(database, select);
    const QJsonObject series = answer["results"][0]["series"][0].toObject();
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
  QProcess process_;
  QNetworkAccessManager network_;
};

}  // namespace zk5::fixtures
