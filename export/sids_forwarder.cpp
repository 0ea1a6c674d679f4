/*
 * Ties a frame queue on disk to a retrying poster. Forward stores each frame as upper-case hex
 * with its reception time, nudges the poster and starts watching the queue's storage. The poster
 * reads frames through form_queue_, which turns the front frame into a SIDS form body and drops it
 * once posted. StatusChanged follows each post and each failure, comes once per event pass for new
 * frames through the zero-interval status_soon_ timer, and comes whenever the storage watch sees
 * the write error change.
 */
#include "export/sids_forwarder.h"

#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace zk5 {

// form_queue_ holds references to frames_ and settings_, and poster_ holds one to form_queue_, so
// these members must stay declared in this order to be built before use.
SidsForwarder::SidsForwarder(const SidsSettings& settings, const std::string& queue_folder,
                             RetryingPoster::Timing timing, FrameQueue::Options queue_options)
    : settings_(settings),
      frames_(queue_folder, std::move(queue_options)),
      form_queue_(frames_, settings_),
      poster_(QUrl(QString::fromStdString(settings_.url)), "application/x-www-form-urlencoded", form_queue_, timing) {
  connect(&poster_, &RetryingPoster::ItemPosted, this, [this] {
    WatchStorage();
    emit StatusChanged(StatusText());
  });
  connect(&poster_, &RetryingPoster::PostFailed, this, [this] { emit StatusChanged(StatusText()); });
  storage_watch_.setInterval(kStorageWatchMs);
  connect(&storage_watch_, &QTimer::timeout, this, &SidsForwarder::LookAtStorage);
  status_soon_.setSingleShot(true);
  status_soon_.setInterval(0);
  connect(&status_soon_, &QTimer::timeout, this, [this] { emit StatusChanged(StatusText()); });
}

void SidsForwarder::Forward(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  frames_.Append({received_ms, UpperHex(ax25.data(), ax25.size())});
  poster_.PostQueued();
  WatchStorage();
  if (!status_soon_.isActive()) status_soon_.start();
}

QString SidsForwarder::StatusText() const {
  QString text = QString("forwarded %1, queued %2").arg(poster_.Posted()).arg(frames_.Size());
  // The not-stored part needs both a count and a known error: frames only waiting for the writer,
  // while storage_error_ is still empty, are not reported.
  if (const std::size_t not_stored = frames_.NotStored(); not_stored > 0 && !storage_error_.isEmpty()) {
    text += QString(", %1 not stored: %2").arg(not_stored).arg(storage_error_);
  }
  if (poster_.FailuresInARow() > 0) text += ", last error: " + poster_.LastError();
  return text;
}

QString SidsForwarder::LostFramesText(std::size_t lost) const {
  QString text = QString("%1 frames neither forwarded nor stored").arg(lost);
  if (const std::string error = frames_.WriteError(); !error.empty())
    text += " (" + QString::fromStdString(error) + ")";
  return text;
}

// The queue's writer works on while frames wait for it, or while its last
// write failed; it is looked at until it is done.
void SidsForwarder::WatchStorage() {
  if (!storage_watch_.isActive() && frames_.IsPersistent()) storage_watch_.start();
}

void SidsForwarder::LookAtStorage() {
  const QString error = QString::fromStdString(frames_.WriteError());
  // The watch stops only when nothing waits and no write error stands. An unchanged error returns
  // before any signal, so two ticks failing alike emit once.
  if (error.isEmpty() && frames_.NotStored() == 0) storage_watch_.stop();
  if (error == storage_error_) return;
  storage_error_ = error;
  emit StorageChanged(storage_error_);
  emit StatusChanged(StatusText());
}

OpenedSidsForwarder OpenSidsForwarder(const SidsSettings& settings, const std::string& queue_folder) {
  // Settings are checked first, so no queue folder is opened for settings unfit to forward with.
  if (std::optional<std::string> problem = SidsSettingsProblem(settings)) return {nullptr, {std::move(*problem), {}}};
  auto forwarder = std::make_unique<SidsForwarder>(settings, queue_folder);
  if (forwarder->QueueIsPersistent()) return {std::move(forwarder), {}};
  // The forwarder is dropped here because its queue is not on disk; the reason goes in the queue
  // part, with the settings part left empty.
  return {nullptr, {{}, forwarder->QueueInUseElsewhere() ? "is in use by another run" : "cannot be written"}};
}

QString NotForwardedText(const SidsForwarderProblem& problem, const std::string& queue_folder) {
  if (!problem.settings.empty())
    return QString("not forwarded: %1 in conf.ini").arg(QString::fromStdString(problem.settings));
  return QString("not forwarded: the queue in %1 %2")
      .arg(QFile::decodeName(queue_folder.c_str()), QString::fromStdString(problem.queue));
}

std::string DefaultSidsQueueFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/zabrel-k5/sids-queue";
}

}  // namespace zk5
