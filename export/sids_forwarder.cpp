#include "export/sids_forwarder.h"

#include <QStandardPaths>
#include <QUrl>

namespace zk5 {

SidsForwarder::SidsForwarder(const SidsSettings& settings, const std::string& queue_folder,
                             RetryingPoster::Timing timing)
    : settings_(settings),
      frames_(queue_folder),
      form_queue_(frames_, settings_),
      poster_(QUrl(QString::fromStdString(settings_.url)), "application/x-www-form-urlencoded", form_queue_, timing) {
  connect(&poster_, &RetryingPoster::ItemPosted, this, [this] { emit StatusChanged(StatusText()); });
  connect(&poster_, &RetryingPoster::PostFailed, this, [this] { emit StatusChanged(StatusText()); });
}

void SidsForwarder::Forward(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  frames_.Append({received_ms, UpperHex(ax25.data(), ax25.size())});
  poster_.PostQueued();
}

QString SidsForwarder::StatusText() const {
  QString text = QString("forwarded %1, queued %2").arg(poster_.Posted()).arg(frames_.Size());
  if (!poster_.LastError().isEmpty()) text += ", last error: " + poster_.LastError();
  return text;
}

std::string DefaultSidsQueueFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/zabrel-k5/sids-queue";
}

}  // namespace zk5
