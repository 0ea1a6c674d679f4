#pragma once

// zabrel-decode run by the harness: its standard error kept line by line with
// the moment each line came, its standard output kept whole.

#include <QtCore/qtestsupport_core.h>
#include <signal.h>

#include <QProcess>
#include <fstream>
#include <string>
#include <vector>

#include "bench/reliability/kiss_tnc.h"
#include "tools/peers/program_with_conf_ini.h"

namespace zk5::reliability {

class DecoderRun {
 public:
  struct ErrLine {
    qint64 at_ms;
    QByteArray text;
  };

  DecoderRun(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    environment.insert(extra);
    process_.setProcessEnvironment(environment);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { out_ += process_.readAllStandardOutput(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { ReadErr(); });
    process_.start(program, arguments);
    process_.waitForStarted();
  }
  ~DecoderRun() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

  // Sends the signal and waits for the end; the exit code, -1 after a crash
  // or a kill, -2 when it did not end within `timeout_ms`.
  int Stop(int signal = SIGINT, int timeout_ms = 60'000) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return WaitForExit(timeout_ms);
  }
  int WaitForExit(int timeout_ms = 60'000) {
    if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeout_ms)) return -2;
    out_ += process_.readAllStandardOutput();
    ReadErr();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  bool IsRunning() const { return process_.state() != QProcess::NotRunning; }

  // The first line of standard error holding `text` but not `unless`, from
  // `since_ms` on; nullptr when none has come.
  const ErrLine* ErrLineWith(const QByteArray& text, qint64 since_ms = 0, const QByteArray& unless = {}) const {
    for (const ErrLine& line : err_lines_) {
      if (line.at_ms >= since_ms && line.text.contains(text) && (unless.isEmpty() || !line.text.contains(unless))) {
        return &line;
      }
    }
    return nullptr;
  }
  bool WaitForErr(const QByteArray& text, int timeout_ms) {
    return QTest::qWaitFor([&] { return ErrLineWith(text) != nullptr; }, timeout_ms);
  }
  long ErrLinesWith(const QByteArray& text) const {
    long count = 0;
    for (const ErrLine& line : err_lines_) count += line.text.contains(text) ? 1 : 0;
    return count;
  }
  const QByteArray& Err() const { return err_; }
  const QByteArray& Out() const { return out_; }

  // The most memory the process has held so far (VmHWM), in KiB.
  long PeakRssKiB() const {
    std::ifstream status("/proc/" + std::to_string(process_.processId()) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
  }

 private:
  void ReadErr() {
    const QByteArray more = process_.readAllStandardError();
    err_ += more;
    partial_ += more;
    for (qsizetype end; (end = partial_.indexOf('\n')) >= 0; partial_.remove(0, end + 1)) {
      err_lines_.push_back({NowMs(), partial_.left(end)});
    }
  }

  QProcess process_;
  QByteArray out_;
  QByteArray err_;
  QByteArray partial_;
  std::vector<ErrLine> err_lines_;
};

using peers::ProgramWithConfIni;

}  // namespace zk5::reliability
