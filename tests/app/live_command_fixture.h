#pragma once

// Running zabrel-decode live against peers the test starts itself.

#include <gtest/gtest.h>
#include <signal.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/peers/loopback_port.h"
#include "tools/peers/program_with_conf_ini.h"

namespace zk5::fixtures {

inline constexpr int kWaitMs = 20'000;

// zabrel-decode in a live run, its output gathered as it comes.
class LiveCommand {
 public:
  // `program`: a copy of zabrel-decode beside a conf.ini of the test's;
  // `extra`: variables set in its environment.
  explicit LiveCommand(const QStringList& arguments, const QString& program = ZABREL_DECODE,
                       const QProcessEnvironment& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    environment.insert(extra);
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { out_ += process_.readAllStandardOutput(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { err_ += process_.readAllStandardError(); });
    process_.start(program, arguments);
    EXPECT_TRUE(process_.waitForStarted());
  }
  ~LiveCommand() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

  // Waits until standard error has said "zabrel-decode: <text>" `times` times.
  bool WaitForStatus(const QString& text, int times = 1) {
    const QByteArray line = ("zabrel-decode: " + text + "\n").toUtf8();
    return QTest::qWaitFor([&] { return err_.count(line) >= times; }, kWaitMs);
  }
  bool WaitForJsonLines(int lines) {
    return QTest::qWaitFor([&] { return out_.count('\n') >= lines; }, kWaitMs);
  }
  // Sends the signal and waits for the end; the exit code, or -1 after a crash.
  int Stop(int signal = SIGINT) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return WaitForExit();
  }
  int WaitForExit() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, kWaitMs));
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  // The most memory the process has held so far (VmHWM), in KiB.
  long PeakRssKiB() const {
    std::ifstream status("/proc/" + std::to_string(process_.processId()) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
  }

  const QByteArray& Out() const { return out_; }
  std::string Err() const { return err_.toStdString(); }

 private:
  QProcess process_;
  QByteArray out_;
  QByteArray err_;
};

// What zabrel-decode writes to standard output for these arguments (a file run).
inline QByteArray DecodeOutput(const QStringList& arguments, const QString& program = ZABREL_DECODE) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60'000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// The JSON Lines of a file run over a KISS capture.
inline QByteArray JsonOfKissCapture(const std::string& path) {
  return DecodeOutput({"--kiss", "--json", "-", QString::fromStdString(path)});
}

// The lines a reader of a live JSON stream keeps: the last line of each
// record number, in number order. A number is either one seen before or the
// next one.
inline QByteArray LastLinePerRecord(const QByteArray& stream) {
  QMap<int, QByteArray> lines;
  for (const QByteArray& line : stream.split('\n')) {
    if (line.isEmpty()) continue;
    const int number = line.mid(10, line.indexOf(',') - 10).toInt();  // {"record":N,
    EXPECT_LE(number, lines.size() + 1) << line.left(40).toStdString();
    lines[number] = line + '\n';
  }
  QByteArray kept;
  for (const QByteArray& line : lines) kept += line;
  return kept;
}

// JSON Lines with every record's time written as unknown: what a capture
// without timestamps gives for the frames a live run received.
inline QByteArray WithoutTimes(const QByteArray& json) {
  static const QRegularExpression kTime(R"("time":"[^"]*")");
  return QString::fromUtf8(json).replace(kTime, R"("time":null)").toUtf8();
}

inline QByteArray ReadWholeFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

using peers::ProgramWithConfIni;

// A loopback port nobody listens on: taken from the system, then let go.
inline quint16 FreePort() {
  const quint16 port = peers::FreeLoopbackPort();
  EXPECT_NE(port, 0);
  return port;
}

// A KISS TNC on a loopback port, played by the test: it accepts the
// command's connection and sends whatever the test gives it.
class LoopbackTnc {
 public:
  LoopbackTnc() { EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)); }

  QString Address() const { return QString("127.0.0.1:%1").arg(server_.serverPort()); }

  bool WaitForClient() {
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, kWaitMs)) return false;
    delete client_;
    client_ = server_.nextPendingConnection();
    return true;
  }
  // Sends the bytes and waits until the system has taken them.
  void Send(const QByteArray& bytes) {
    client_->write(bytes);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client_->bytesToWrite() == 0; }, kWaitMs));
  }
  void HangUp() {
    client_->disconnectFromHost();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client_->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
  }

 private:
  QTcpServer server_;
  QTcpSocket* client_ = nullptr;
};

}  // namespace zk5::fixtures
