/*
 * Runs the external converter on a snapshot BMP and reports success through a callback. The
 * conversion object owns the process and a single-shot timer as its children, so deleting it tears
 * both down.
 */
#include "ui/snapshot_conversion.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

namespace zk5 {
namespace {

QString LocalPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

SnapshotConversion::SnapshotConversion(QObject* parent, std::string expected_output, Done done)
    : QObject(parent), expected_output_(std::move(expected_output)), done_(std::move(done)) {}

bool SnapshotConversion::Start(QObject* parent, const SnapshotPaths& paths, int time_limit_ms, Done done) {
  auto* conversion = new SnapshotConversion(parent, paths.converter_output, std::move(done));
  auto* process = new QProcess(conversion);
  QStringList arguments;
  for (const std::string& argument : ConverterArguments(paths.bmp)) arguments << LocalPath(argument);
  process->start(kConverterProgram, arguments);
  // A failed start deletes the child process along with the conversion, and done is never called.
  if (!process->waitForStarted()) {
    delete conversion;
    return false;
  }

  auto* time_limit = new QTimer(conversion);
  time_limit->setSingleShot(true);
  connect(time_limit, &QTimer::timeout, process, &QProcess::kill);
  time_limit->start(time_limit_ms);
  // A process killed by the time limit ends with a crash status and counts as failed. deleteLater
  // then also removes the timer, so it cannot fire afterwards.
  connect(process, &QProcess::finished, conversion, [conversion](int exit_code, QProcess::ExitStatus status) {
    const bool converted =
        status == QProcess::NormalExit && exit_code == 0 && QFile::exists(LocalPath(conversion->expected_output_));
    conversion->done_(converted);
    conversion->deleteLater();
  });
  return true;
}

}  // namespace zk5
