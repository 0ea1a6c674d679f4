#pragma once

// Debian's MQTT broker (mosquitto) and its subscriber (mosquitto_sub) for a
// test: the broker listens on a free loopback port with a configuration file
// of its own, anonymous clients allowed, its persistence in the given folder
// when asked for, so that it can be stopped and started again on the same
// port with the subscriptions and the messages it held. Both run as a
// ChildProcess, which ThreadSanitizer follows.

#include <QtCore/qtestsupport_core.h>

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/peers/child_process.h"
#include "tools/peers/loopback_port.h"

namespace zk5::peers {

class MosquittoBroker {
 public:
  static constexpr int kStartMs = 10'000;

  enum class Persistence { kOff, kOn };

  MosquittoBroker(const std::string& folder, Persistence persistence) : port_(FreeLoopbackPort()) {
    std::filesystem::create_directories(folder);
    config_ = folder + "/mosquitto.conf";
    log_ = folder + "/mosquitto.log";
    std::ofstream(config_) << ConfigText(folder, port_, persistence);
  }
  ~MosquittoBroker() { Stop(); }

  // Starts the broker and waits until it takes connections; false when it
  // does not.
  bool Start() {
    process_ = std::make_unique<ChildProcess>("mosquitto", std::vector<std::string>{"-c", config_}, log_);
    if (!process_->Started()) return false;
    return QTest::qWaitFor([&] { return TakesConnections(); }, kStartMs);
  }
  // SIGTERM: the broker saves what it holds (with persistence) and ends.
  void Stop() {
    if (process_) process_->Stop(SIGTERM, std::chrono::seconds(10));
    process_.reset();
  }
  // What the broker has written to its log so far.
  QByteArray Log() const {
    std::ifstream file(log_);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
  }

  quint16 Port() const { return port_; }
  QString Url(const QString& prefix) const { return QString("mqtt://127.0.0.1:%1/%2").arg(port_).arg(prefix); }

 private:
  static std::string ConfigText(const std::string& folder, quint16 port, Persistence persistence) {
    std::string text = "listener " + std::to_string(port) +
                       " 127.0.0.1\n"
                       "allow_anonymous true\n"
                       // Run as root, the broker would switch to the user mosquitto,
                       // who may not write the test's folder.
                       "user root\n"
                       "log_type error\nlog_type warning\n";
    if (persistence == Persistence::kOff) return text + "persistence false\n";
    return text + "persistence true\npersistence_location " + folder + "/\n";
  }

  bool TakesConnections() const {
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", port_);
    return probe.waitForConnected(200);
  }

  quint16 port_;
  std::string config_;
  std::string log_;
  std::unique_ptr<ChildProcess> process_;
};

// mosquitto_sub with QoS 1 and a session the broker keeps (-c, with a client
// id of its own), so that it gets what was published while it was away: the
// messages on every topic under a prefix, as "TOPIC PAYLOAD" lines.
class MqttSubscriber {
 public:
  MqttSubscriber(quint16 port, const QString& prefix, const QString& client_id)
      : port_(port),
        prefix_(prefix),
        process_("mosquitto_sub", {"-h", "127.0.0.1", "-p", std::to_string(port), "-q", "1", "-v", "-c", "-i",
                                   client_id.toStdString(), "-t", prefix.toStdString() + "/#"}) {}

  // Publishes to PREFIX/probe until the subscriber hears it: from then on
  // the broker keeps everything under the prefix for it.
  bool WaitUntilSubscribed(int longest_ms) {
    return QTest::qWaitFor(
        [&] {
          OutputOfRun("mosquitto_pub",
                      {"-h", "127.0.0.1", "-p", std::to_string(port_), "-q", "1", "-t",
                       prefix_.toStdString() + "/probe", "-m", "probe"},
                      std::chrono::seconds(5));
          return !Payloads("probe").empty();
        },
        longest_ms);
  }

  // Every line heard so far.
  const std::vector<std::pair<QString, QByteArray>>& Messages() {
    buffer_ += QByteArray::fromStdString(process_.Output());
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
      const QByteArray line = buffer_.left(end);
      buffer_.remove(0, end + 1);
      const qsizetype blank = line.indexOf(' ');
      messages_.emplace_back(QString::fromUtf8(line.left(blank)), blank < 0 ? QByteArray() : line.mid(blank + 1));
    }
    return messages_;
  }
  // The payloads heard on PREFIX/leaf, in the order they came.
  std::vector<QByteArray> Payloads(const QString& leaf) {
    std::vector<QByteArray> payloads;
    for (const auto& [topic, payload] : Messages()) {
      if (topic == prefix_ + "/" + leaf) payloads.push_back(payload);
    }
    return payloads;
  }

 private:
  quint16 port_;
  QString prefix_;
  ChildProcess process_;
  QByteArray buffer_;
  std::vector<std::pair<QString, QByteArray>> messages_;
};

// The retained message of a topic, as a new subscriber gets it; empty when
// there is none.
inline QByteArray RetainedMessage(quint16 port, const QString& topic) {
  const std::string output = OutputOfRun("mosquitto_sub",
                                         {"-h", "127.0.0.1", "-p", std::to_string(port), "-t", topic.toStdString(),
                                          "-C", "1", "-W", "5", "--retained-only"},
                                         std::chrono::seconds(10));
  return QByteArray::fromStdString(output).trimmed();
}

}  // namespace zk5::peers
