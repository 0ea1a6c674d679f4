#include "ui/file_forwarding.h"

#include <QFile>

#include "core/reception_time.h"
#include "input/kiss_reader.h"

namespace zk5 {

void FileForwarding::Forward(const SidsSettings& settings, const std::string& queue_folder,
                             const std::vector<std::string>& kiss_files) {
  if (const std::optional<std::string> problem = SidsSettingsProblem(settings)) {
    emit StatusChanged(QString("not forwarded: %1 in conf.ini").arg(QString::fromStdString(*problem)));
    return;
  }
  if (!forwarder_) {
    forwarder_ = std::make_unique<SidsForwarder>(settings, queue_folder);
    if (!forwarder_->QueueIsPersistent()) {
      const bool elsewhere = forwarder_->QueueInUseElsewhere();
      forwarder_.reset();
      emit StatusChanged(QString("not forwarded: the queue in %1 %2")
                             .arg(QFile::decodeName(queue_folder.c_str()),
                                  elsewhere ? "is in use by another run" : "cannot be written"));
      return;
    }
    connect(forwarder_.get(), &SidsForwarder::StatusChanged, this, &FileForwarding::ShowStatus);
    forwarder_->Start();
  }
  std::vector<char> buffer;
  for (const std::string& file : kiss_files) {
    const bool opened =
        ForEachSatelliteFrame(file, buffer, [this](std::span<const std::uint8_t> ax25, std::int64_t time) {
          if (time == kUnknownTime) {
            ++untimed_;
          } else {
            forwarder_->Forward(ax25, time);
          }
        });
    if (!opened) unopened_.push_back(file);
  }
  ShowStatus();
}

void FileForwarding::ShowStatus() {
  QString text = forwarder_ ? forwarder_->StatusText() : QString();
  if (untimed_ > 0) text += QString(", %1 frames without a reception time not forwarded").arg(untimed_);
  if (!unopened_.empty()) text += ", " + QFile::decodeName(unopened_.back().c_str()) + " could not be opened";
  emit StatusChanged(text);
}

}  // namespace zk5
