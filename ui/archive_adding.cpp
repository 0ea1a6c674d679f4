#include "ui/archive_adding.h"

#include <QFile>

#include "archive/capture_import.h"

namespace zk5 {

ArchiveAdding::~ArchiveAdding() {
  if (adding_.joinable()) adding_.join();
}

// Each load's thread waits for the one before it, so one archive connection
// writes at a time and the loads' files go in order.
void ArchiveAdding::Add(std::string archive_path, std::string station, std::vector<CaptureRun> runs) {
  adding_ = std::thread([this, before = std::move(adding_), archive_path = std::move(archive_path),
                         station = std::move(station), runs = std::move(runs)]() mutable {
    if (before.joinable()) before.join();
    const CapturesAdded added = AddCapturesToArchive(archive_path, station, runs, kLockWaitMs);
    if (added.problem.empty()) return;
    const QString problem = QFile::decodeName(QByteArray::fromStdString(added.problem));
    QMetaObject::invokeMethod(
        this, [this, problem] { emit NotAdded(problem); }, Qt::QueuedConnection);
  });
}

}  // namespace zk5
