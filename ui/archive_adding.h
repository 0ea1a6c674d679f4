#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <thread>
#include <vector>

#include "input/telemetry_session.h"

namespace zk5 {

// The files of the window's loads added to the archive while it is switched
// on, on a thread of their own: a large capture takes the archive longer
// than the load itself, and the window goes on meanwhile. The loads' files
// go in the order they were loaded, each waiting as long as kLockWaitMs for
// another program writing the archive (nobody waits for them); closing the
// window waits for the files being added.
class ArchiveAdding : public QObject {
  Q_OBJECT
 public:
  static constexpr int kLockWaitMs = 60'000;

  explicit ArchiveAdding(QObject* parent) : QObject(parent) {}
  ~ArchiveAdding() override;

  void Add(std::string archive_path, std::string station, std::vector<CaptureRun> runs);

 signals:
  // Files could not be added: why, for the status line. Files added say
  // nothing: the archive's pass list shows them.
  void NotAdded(const QString& problem);

 private:
  std::thread adding_;  // the last load's files, after those of the loads before
};

}  // namespace zk5
