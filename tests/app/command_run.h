#pragma once

// Runs a program of ours to its end as a pipeline would, with what it wrote.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <string>

namespace zk5::fixtures {

struct CommandRun {
  int exit_code;  // -1 when the program did not end by itself
  QByteArray out;
  std::string err;
};

// The test's environment with the locale set, LC_ALL=C unless given.
inline QProcessEnvironment EnvironmentWithLocale(const QString& locale = "C") {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", locale);
  return environment;
}

// Runs `program` (zabrel-decode unless given) with the arguments. The test's
// event loop goes on meanwhile, so a peer the test plays itself answers.
inline CommandRun RunCommand(const QStringList& arguments, const QString& program = ZABREL_DECODE,
                             const QProcessEnvironment& environment = EnvironmentWithLocale()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 120'000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
          process.readAllStandardError().toStdString()};
}

}  // namespace zk5::fixtures
