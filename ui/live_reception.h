#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "archive/live_archiving.h"
#include "export/mqtt_publisher.h"
#include "export/sids_forwarder.h"
#include "input/live_decoding.h"
#include "input/load_listener.h"
#include "input/tnc_link.h"
#include "ui/frame_log.h"
#include "ui/live_state.h"
#include "ui/long_work.h"

namespace zk5 {

// A live run of the window: the link to the TNC, the decoding of what it
// delivers into the window's store (frames reach the frame log as during a
// load), the recording of every frame, their forwarding to a SIDS server,
// their adding to the archive, and their publishing, with the records, to an
// MQTT broker when the run is asked to. The window hears of new records
// at most once every kRefreshIntervalMs, the first time at once.
//
// The store is written only through `store`: what arrives while a helper
// thread reads the store is recorded at once and decoded when its lease ends.
class LiveReception : public QObject, private LoadListener {
  Q_OBJECT
 public:
  static constexpr int kRefreshIntervalMs = 16;

  LiveReception(StoreAccess& store, FrameLog& frame_log, QObject* parent);
  ~LiveReception() override;

  // Forwarding of a run: the settings and the folder of the queue. Settings
  // unfit to forward with are said after the link's state, and nothing is
  // forwarded.
  struct Forwarding {
    SidsSettings settings;
    std::string queue_folder;
  };

  // Archiving of a run: the archive's path and the station whose frames they are.
  struct Archiving {
    std::string archive_path;
    std::string station;
  };
  // Publishing of a run: the broker, nullopt when conf.ini's URL is none,
  // which is said after the link's state, and nothing is published.
  struct Publishing {
    std::optional<MqttTarget> target;
  };
  // A record is published when the next one begins, when no frame has come
  // for this long, and at the end of the run.
  static constexpr std::chrono::milliseconds kPublishingIdle{5000};
  // How often the live-state box shows the publisher's counts.
  static constexpr std::chrono::milliseconds kPublishingStateInterval{250};

  // Connects and records to a new capture in `capture_folder`, forwards
  // every frame when `forwarding` is given, adds it to the archive when
  // `archiving` is, and publishes records and frames when `publishing` is.
  // Asked for while the store is leased, the run begins when the lease ends.
  void Start(const TncAddress& address, const std::string& capture_folder,
             const std::optional<Forwarding>& forwarding = std::nullopt,
             const std::optional<Archiving>& archiving = std::nullopt,
             const std::optional<Publishing>& publishing = std::nullopt);
  // Disconnects at once; what has arrived is decoded into the store, at
  // once or when the store's lease ends. Frames the forwarding queue could
  // not store are said, as they are lost.
  void Stop();
  bool Running() const { return running_; }

  // The capture of the run, also when it could not be opened.
  const std::string& RecordingPath() const { return recording_path_; }

 signals:
  // The link's state, with a note when the run cannot be recorded or its
  // recording is held up or misses frames, and how forwarding goes
  // ("forwarded 12, queued 0, last error: ...").
  void StatusChanged(const QString& text);
  // The live state in short ("connected; forwarded 12, queued 3",
  // LiveStateText) and in full, as StatusChanged says it; current after
  // every change of the link or the forwarding.
  void LiveStateChanged(const QString& state, const QString& full_text);
  void RecordsChanged();
  // The run is over and what arrived is in the store: its last record is
  // complete.
  void RunEnded();

 private:
  void BeginRun(RecordStore& store, const TncAddress& address, const std::string& capture_folder,
                const std::optional<Forwarding>& forwarding, const std::optional<Archiving>& archiving,
                const std::optional<Publishing>& publishing);
  void EndRun();
  void CloseLink();
  void Receive(const QByteArray& bytes);
  void Decode(const QByteArray& bytes, qint64 received_ms);
  LiveRecording::Events RecordingEventsToStatus();
  void FinishRecording();
  void ShowRecordingNote(const std::string& note);
  static QString RecordingNote(const std::string& note);
  void ShowLinkStatus(const QString& link_status);
  void ShowStatus();
  void ShowLiveState(const QString& full_text);
  LinkState CurrentLinkState() const;
  void StartForwarding(const Forwarding& forwarding);
  void StartArchiving(const Archiving& archiving);
  void ArchiveArrivedFrames();
  QString FinishArchiving();
  void StartPublishing(const Publishing& publishing);
  void PublishLatestRecord();
  QString FinishPublishing();
  QString FullText() const;
  void RefreshSoon();
  void Refresh();

  // LoadListener: frames reach the frame log; nothing else applies to a live run.
  void FileStarted(const std::string&) override {}
  void BlockRead(std::size_t) override {}
  void PassPendingEvents() override {}
  void KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t received_ms) override;
  void FileFinished() override {}
  bool StopRequested() const override { return false; }

  StoreAccess& store_;
  FrameLog& frame_log_;
  bool running_ = false;  // from Start to Stop, also while either waits for the store
  std::unique_ptr<TncLink> link_;
  std::unique_ptr<LiveDecoding> decoding_;
  std::string recording_path_;
  QString recording_note_;  // said after every link status while the recording is not going well
  QString link_status_;
  std::unique_ptr<SidsForwarder> forwarder_;
  QString forwarding_note_;  // said when the run cannot forward
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<LiveArchiving> archiving_;
  std::string archive_path_;
  QString archive_note_;              // said while frames cannot be added to the archive
  RecordStore* run_store_ = nullptr;  // the store the run decodes into
  std::unique_ptr<MqttPublisher> publisher_;
  std::unique_ptr<LiveMqttRecords> published_records_;
  QString publishing_note_;  // the publisher's last notice, or why the run cannot publish
  QTimer publishing_idle_;
  QTimer publishing_state_timer_;
  QTimer refresh_timer_;
  QElapsedTimer since_refresh_;
};

}  // namespace zk5
