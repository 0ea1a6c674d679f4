/*
 * Stands in for a TNC on a serial line. A socat process joins two raw pseudo-terminals, each
 * reachable through a symlink in the test's TempDir, so bytes written at the TNC end come out at
 * the program end. The constructor waits until both links exist. Unplug, which the destructor also
 * runs, ends socat; a test calls it to pull the cable while a link is reading.
 */
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <string>

#include "tests/input/input_fixtures.h"

namespace zk5::fixtures {

// A serial cable made of a pseudo-terminal pair: the TNC writes into one end,
// the link reads the other.
class SerialCable {
 public:
  explicit SerialCable(const TempDir& dir) : tnc_end_(dir.PathOf("tnc")), program_end_(dir.PathOf("ttyTNC")) {
    socat_.start("socat", {"pty,raw,echo=0,link=" + QString::fromStdString(tnc_end_),
                           "pty,raw,echo=0,link=" + QString::fromStdString(program_end_)});
    // A failed wait marks the test failed but lets it go on, so later waits on the link fail too.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::filesystem::exists(tnc_end_) && std::filesystem::exists(program_end_); }));
  }
  ~SerialCable() { Unplug(); }
  void Unplug() {
    socat_.terminate();
    socat_.waitForFinished();
  }
  const std::string& ProgramEnd() const { return program_end_; }
  void TncWrites(const QByteArray& bytes) {
    QFile end(QString::fromStdString(tnc_end_));
    ASSERT_TRUE(end.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    end.write(bytes);
  }

 private:
  std::string tnc_end_;
  std::string program_end_;
  QProcess socat_;
};

}  // namespace zk5::fixtures
