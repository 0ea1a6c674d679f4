#include "ui/live_reception.h"

#include <QDateTime>
#include <QFile>
#include <filesystem>

#include "core/frame_kind.h"
#include "input/live_recording.h"

namespace zk5 {

LiveReception::LiveReception(StoreAccess& store, FrameLog& frame_log, QObject* parent)
    : QObject(parent), store_(store), frame_log_(frame_log) {
  refresh_timer_.setSingleShot(true);
  connect(&refresh_timer_, &QTimer::timeout, this, &LiveReception::Refresh);
  publishing_idle_.setSingleShot(true);
  publishing_idle_.setInterval(kPublishingIdle);
  connect(&publishing_idle_, &QTimer::timeout, this,
          [this] { store_.WhenWritable([this](RecordStore&) { PublishLatestRecord(); }); });
  publishing_state_timer_.setInterval(kPublishingStateInterval);
  connect(&publishing_state_timer_, &QTimer::timeout, this, [this] { ShowLiveState(FullText()); });
}

LiveReception::~LiveReception() = default;

// The recording's name is known at once, for the window to name exports after.
void LiveReception::Start(const TncAddress& address, const std::string& capture_folder,
                          const std::optional<Forwarding>& forwarding, const std::optional<Archiving>& archiving,
                          const std::optional<Publishing>& publishing) {
  Stop();
  running_ = true;
  recording_path_ =
      (std::filesystem::path(capture_folder) / LiveRecordingName(QDateTime::currentMSecsSinceEpoch())).string();
  store_.WhenWritable([this, address, capture_folder, forwarding, archiving, publishing](RecordStore& store) {
    BeginRun(store, address, capture_folder, forwarding, archiving, publishing);
  });
}

void LiveReception::BeginRun(RecordStore& store, const TncAddress& address, const std::string& capture_folder,
                             const std::optional<Forwarding>& forwarding, const std::optional<Archiving>& archiving,
                             const std::optional<Publishing>& publishing) {
  run_store_ = &store;
  if (forwarding) StartForwarding(*forwarding);
  if (archiving) StartArchiving(*archiving);
  if (publishing) StartPublishing(*publishing);
  LoadListener& listener = *this;
  decoding_ = std::make_unique<LiveDecoding>(store, listener);
  link_ = std::make_unique<TncLink>(address);
  recording_note_ =
      decoding_->RecordTo(recording_path_, RecordingEventsToStatus())
          ? QString()
          : QString(" (not recorded: %1 cannot be written)").arg(QFile::decodeName(capture_folder.c_str()));
  connect(link_.get(), &TncLink::Received, this, &LiveReception::Receive);
  connect(link_.get(), &TncLink::Lost, this, [this] { decoding_->LinkLost(); });
  connect(link_.get(), &TncLink::StatusChanged, this, &LiveReception::ShowLinkStatus);
  since_refresh_.invalidate();
  link_->Open();
}

// The link closes at once, so nothing more arrives; the run ends once what
// arrived before has been decoded.
void LiveReception::Stop() {
  if (!running_) return;
  running_ = false;
  CloseLink();
  store_.WhenWritable([this](RecordStore&) { EndRun(); });
}

// A run whose start waited for the store until after its stop closes here.
void LiveReception::EndRun() {
  CloseLink();
  if (refresh_timer_.isActive()) Refresh();
  decoding_.reset();
  QString full_text = link_status_;
  if (const std::size_t lost = forwarder_ ? forwarder_->FinishQueue() : 0; lost > 0) {
    full_text += "; " + forwarder_->LostFramesText(lost);
    emit StatusChanged(full_text);
  }
  forwarder_.reset();
  forwarding_note_.clear();
  if (const QString not_archived = FinishArchiving(); !not_archived.isEmpty()) {
    full_text += "; " + not_archived;
    emit StatusChanged(full_text);
  }
  full_text += FinishPublishing();
  ShowLiveState(full_text);
  emit RunEnded();
}

// The recording's last words are said after "Disconnected".
void LiveReception::CloseLink() {
  if (!link_) return;
  FinishRecording();
  link_->Close();
  link_.reset();
}

// Frames the server has not taken when the run stops stay queued on disk,
// for the next run to send first.
void LiveReception::StartForwarding(const Forwarding& forwarding) {
  OpenedSidsForwarder opened = OpenSidsForwarder(forwarding.settings, forwarding.queue_folder);
  if (!opened.forwarder) {
    forwarding_note_ = " (" + NotForwardedText(opened.problem, forwarding.queue_folder) + ")";
    return;
  }
  forwarder_ = std::move(opened.forwarder);
  connect(forwarder_.get(), &SidsForwarder::StatusChanged, this, &LiveReception::ShowStatus);
  forwarder_->Start();
}

// The run's frames go into the archive as they are accepted, with the
// capture's name for those without a time. An archive that cannot be opened
// is said after the link's state, and the run goes on without it.
void LiveReception::StartArchiving(const Archiving& archiving) {
  archive_path_ = archiving.archive_path;
  ArchiveError error;
  archive_ = Archive::Open(archive_path_, error);
  if (!archive_) {
    archive_note_ = QString(" (not archived: the archive %1 %2)")
                        .arg(QFile::decodeName(archive_path_.c_str()), QString::fromStdString(ArchiveErrorText(error)));
    return;
  }
  archiving_ = std::make_unique<LiveArchiving>(*archive_, archiving.station,
                                               std::filesystem::path(recording_path_).filename().string());
}

// The frames that arrived together go in one transaction, once they are
// decoded. Those that cannot be written wait with the archiving and go with
// the next; the status line says so while frames wait.
void LiveReception::ArchiveArrivedFrames() {
  const ArchiveError error = archiving_->Flush();
  const QString note =
      error ? QString(" (the archive %1 %2: %3 frames wait)")
                  .arg(QFile::decodeName(archive_path_.c_str()), QString::fromStdString(ArchiveErrorText(error)))
                  .arg(archiving_->Waiting())
            : QString();
  if (note == archive_note_) return;
  archive_note_ = note;
  ShowStatus();
}

// Writes what still waits; the frames it could not write, said, as they are lost.
QString LiveReception::FinishArchiving() {
  QString lost;
  if (archiving_ && archiving_->Flush()) {
    lost = QString("%1 frames could not be added to the archive %2")
               .arg(archiving_->Waiting())
               .arg(QFile::decodeName(archive_path_.c_str()));
  }
  archiving_.reset();
  archive_.reset();
  archive_note_.clear();
  return lost;
}

// The publisher tells of its link on a thread of its own; its notices reach
// the status line through the event loop.
void LiveReception::StartPublishing(const Publishing& publishing) {
  if (!publishing.target) {
    publishing_note_ = " (not published: the MQTT URL in conf.ini is no mqtt://HOST[:PORT][/PREFIX])";
    return;
  }
  publisher_ = std::make_unique<MqttPublisher>(*publishing.target, [this](const std::string& text) {
    QMetaObject::invokeMethod(
        this,
        [this, text] {
          if (!publisher_) return;  // said as the run ended
          publishing_note_ = "; " + QString::fromStdString(text);
          ShowStatus();
        },
        Qt::QueuedConnection);
  });
  published_records_ = std::make_unique<LiveMqttRecords>(*publisher_);
  publisher_->Start();
  publishing_state_timer_.start();
}

void LiveReception::PublishLatestRecord() {
  if (published_records_ && run_store_) published_records_->PublishLatestRecord(*run_store_);
}

// The latest record goes out, the broker has a moment to acknowledge what
// waits, and the publisher says "offline"; what the broker has not taken is
// said, as it is lost.
QString LiveReception::FinishPublishing() {
  constexpr std::chrono::milliseconds kLastAcknowledgementWait{1000};
  publishing_state_timer_.stop();
  publishing_idle_.stop();
  QString lost;
  if (publisher_) {
    PublishLatestRecord();
    if (publisher_->Connected()) publisher_->WaitUntilAcknowledged(kLastAcknowledgementWait);
    const std::string loss = publisher_->LossText();
    publisher_->Stop();
    if (!loss.empty()) {
      lost = "; MQTT: " + QString::fromStdString(loss);
      emit StatusChanged(link_status_ + lost);
    }
  }
  published_records_.reset();
  publisher_.reset();
  publishing_note_.clear();
  run_store_ = nullptr;
  return lost;
}

// The recording tells of its changes on its writer thread; they reach the
// status line through the event loop. Those still on their way when the run
// stops are dropped with its link.
LiveRecording::Events LiveReception::RecordingEventsToStatus() {
  return [this, link = link_.get()](const RecordingEvent& event) {
    QMetaObject::invokeMethod(
        link, [this, event] { ShowRecordingNote(RecordingEventText(recording_path_, event)); }, Qt::QueuedConnection);
  };
}

// The recording's last words at the end of a run, said after "Disconnected".
void LiveReception::FinishRecording() {
  decoding_->FinishRecording();
  const LiveRecording* recording = decoding_->Recording();
  if (!recording) return;
  std::string notes;
  for (const std::string& note : RecordingEndNotes(*recording)) notes += (notes.empty() ? "" : "; ") + note;
  recording_note_ = notes.empty() ? QString() : RecordingNote(notes);
}

void LiveReception::ShowRecordingNote(const std::string& note) {
  recording_note_ = RecordingNote(note);
  ShowStatus();
}

QString LiveReception::RecordingNote(const std::string& note) { return " (" + QFile::decodeName(note.c_str()) + ")"; }

void LiveReception::KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  frame_log_.Add(count, ax25);
  if (forwarder_) forwarder_->Forward(ax25, received_ms);
  if (archiving_) archiving_->Hold(ax25, received_ms);
  if (publisher_) {
    publisher_->PublishFrame(ax25, received_ms);
    published_records_->FrameArriving(FrameKindOf(ax25.size()), *run_store_);
    publishing_idle_.start();
  }
}

void LiveReception::Receive(const QByteArray& bytes) {
  const qint64 received_ms = QDateTime::currentMSecsSinceEpoch();
  decoding_->Record({bytes.constData(), static_cast<std::size_t>(bytes.size())}, received_ms);
  store_.WhenWritable([this, bytes, received_ms](RecordStore&) { Decode(bytes, received_ms); });
}

void LiveReception::Decode(const QByteArray& bytes, qint64 received_ms) {
  decoding_->Decode({bytes.constData(), static_cast<std::size_t>(bytes.size())}, received_ms);
  if (archiving_) ArchiveArrivedFrames();
  RefreshSoon();
}

void LiveReception::ShowLinkStatus(const QString& link_status) {
  link_status_ = link_status;
  ShowStatus();
}

void LiveReception::ShowStatus() {
  const QString full_text = FullText();
  emit StatusChanged(full_text);
  ShowLiveState(full_text);
}

QString LiveReception::FullText() const {
  const QString forwarding = forwarder_ ? "; " + forwarder_->StatusText() : forwarding_note_;
  return link_status_ + recording_note_ + archive_note_ + forwarding + publishing_note_;
}

void LiveReception::ShowLiveState(const QString& full_text) {
  std::optional<ForwardingCounts> counts;
  if (forwarder_) counts = ForwardingCounts{forwarder_->Forwarded(), forwarder_->Queued()};
  const std::string publishing = publisher_ ? publisher_->StateText() : std::string();
  emit LiveStateChanged(QString::fromStdString(LiveStateText(CurrentLinkState(), counts, publishing)), full_text);
}

LinkState LiveReception::CurrentLinkState() const {
  if (!link_ || !link_->IsOpen()) return {LinkState::Kind::kDisconnected};
  if (link_->IsConnected()) return {LinkState::Kind::kConnected};
  if (link_->IsRetrying()) return {LinkState::Kind::kRetrying, link_->RetryPauseMs() / 1000};
  return {LinkState::Kind::kConnecting};
}

// New records show at once, unless the window was refreshed less than a
// refresh interval ago: then they show when it has passed.
void LiveReception::RefreshSoon() {
  if (refresh_timer_.isActive()) return;
  const qint64 since = since_refresh_.isValid() ? since_refresh_.elapsed() : kRefreshIntervalMs;
  if (since >= kRefreshIntervalMs) {
    Refresh();
  } else {
    refresh_timer_.start(static_cast<int>(kRefreshIntervalMs - since));
  }
}

void LiveReception::Refresh() {
  since_refresh_.start();
  emit RecordsChanged();
}

}  // namespace zk5
