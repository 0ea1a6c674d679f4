#include "app/live_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/archive_command.h"
#include "app/influx_output.h"
#include "app/mqtt_output.h"
#include "app/stop_signals.h"
#include "app/store_outputs.h"
#include "archive/live_archiving.h"
#include "export/live_alarm_log.h"
#include "export/live_json_lines.h"
#include "export/number_format.h"
#include "export/sids_forwarder.h"
#include "input/live_decoding.h"
#include "settings/archive_station_setting.h"
#include "settings/conf_ini_path.h"
#include "settings/forwarding_settings.h"

namespace zk5 {
namespace {

// Adds the run's frames to the archive of --archive as they arrive, and says
// when writing it fails and when it works again.
class RunArchiving {
 public:
  RunArchiving(std::unique_ptr<Archive> archive, const std::string& path)
      : archive_(std::move(archive)),
        path_(path),
        archiving_(*archive_, ArchiveStationFrom(ReadConfigurationFile(ConfIniBesideProgram())),
                   "live run " + FormatUtcTime(QDateTime::currentMSecsSinceEpoch())) {}

  void Add(std::span<const std::uint8_t> ax25, std::int64_t received_ms) { Said(archiving_.Add(ax25, received_ms)); }

  // Writes what waits; false, after saying so, when frames are left out.
  bool Finish() {
    Said(archiving_.Flush());
    const ImportCounts& counts = archiving_.Counts();
    PrintMessage("the archive " + path_ + ": " + ImportCountsText(counts));
    if (archiving_.Waiting() == 0) return true;
    PrintMessage("the archive " + path_ + ": " + std::to_string(archiving_.Waiting()) + " frames could not be added");
    return false;
  }

 private:
  void Said(const ArchiveError& error) {
    if (error && !failing_) {
      PrintMessage("the archive " + path_ + " " + ArchiveErrorText(error) + ": frames wait in memory");
    } else if (!error && failing_) {
      PrintMessage("the archive " + path_ + " takes frames again");
    }
    failing_ = static_cast<bool>(error);
  }

  std::unique_ptr<Archive> archive_;
  std::string path_;
  LiveArchiving archiving_;
  bool failing_ = false;
};

// The archiving of a run with --archive; nullptr when none is asked for, or
// when the archive cannot be opened (which OpenArchive says).
std::unique_ptr<RunArchiving> OpenRunArchiving(const Options& options) {
  if (options.archive_path.empty()) return nullptr;
  std::unique_ptr<Archive> archive = OpenArchive(options.archive_path);
  if (!archive) return nullptr;
  return std::make_unique<RunArchiving>(std::move(archive), options.archive_path);
}

// The run's streams, each nullptr when not asked for.
struct LiveStreams {
  LiveJsonLines* json = nullptr;
  LiveInflux* influx = nullptr;
  SidsForwarder* forwarder = nullptr;
  RunArchiving* archiving = nullptr;
  MqttPublisher* mqtt = nullptr;
  LiveMqttRecords* mqtt_records = nullptr;
  LiveAlarmLog* alarms = nullptr;
};

// Hears of every accepted frame: counts it, forwards it, lets the streams
// write the record a housekeeping frame completes, and restarts the idle
// time.
class LiveListener : public QuietLoadListener {
 public:
  LiveListener(const RecordStore& store, LiveStreams streams, QTimer& idle)
      : store_(store), streams_(streams), idle_(idle) {}

  void KissFrameAccepted(int, std::span<const std::uint8_t> ax25, std::int64_t received_ms) override {
    ++accepted_frames;
    const FrameKind kind = FrameKindOf(ax25.size());
    if (streams_.forwarder != nullptr) streams_.forwarder->Forward(ax25, received_ms);
    if (streams_.archiving != nullptr) streams_.archiving->Add(ax25, received_ms);
    if (streams_.mqtt != nullptr) streams_.mqtt->PublishFrame(ax25, received_ms);
    if (streams_.mqtt_records != nullptr) streams_.mqtt_records->FrameArriving(kind, store_);
    if (streams_.json != nullptr) streams_.json->FrameArriving(kind, store_);
    if (streams_.influx != nullptr) streams_.influx->FrameArriving(kind, store_);
    if (streams_.alarms != nullptr) streams_.alarms->FrameArriving(kind, store_);
    idle_.start();
  }

  long accepted_frames = 0;

 private:
  const RecordStore& store_;
  LiveStreams streams_;
  QTimer& idle_;
};

// The SIDS settings of conf.ini beside the program.
SidsSettings ConfiguredSidsSettings() { return SidsSettingsFrom(ReadConfigurationFile(ConfIniBesideProgram())); }

// The forwarder of a run with --forward; nullptr when none is asked for, or
// when it cannot be opened, which `problem` then says.
std::unique_ptr<SidsForwarder> OpenForwarder(const Options& options, SidsForwarderProblem& problem) {
  if (!options.forward) return nullptr;
  OpenedSidsForwarder opened = OpenSidsForwarder(ConfiguredSidsSettings(), DefaultSidsQueueFolder());
  problem = std::move(opened.problem);
  return std::move(opened.forwarder);
}

// "cannot forward: ... in conf.ini", "the queue of frames to forward in
// FOLDER is in use by another run".
std::string CannotForwardText(const SidsForwarderProblem& problem) {
  if (!problem.settings.empty()) return "cannot forward: " + problem.settings + " in conf.ini";
  return "the queue of frames to forward in " + DefaultSidsQueueFolder() + " " + problem.queue;
}

// The recording's path: `path` itself, or a file named for the start of the
// run when `path` is a folder.
std::string RecordingPath(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) return path;
  return (std::filesystem::path(path) / LiveRecordingName(QDateTime::currentMSecsSinceEpoch())).string();
}

class LiveRun {
 public:
  static constexpr std::chrono::milliseconds kLastAnswerWait{3000};

  LiveRun(const Options& options, AnalysisFiles& files)
      : options_(options),
        json_(options.json_path.empty() ? nullptr
                                        : std::make_unique<LiveJsonLines>(
                                              options.json_path, [](const std::string& text) { PrintMessage(text); },
                                              files.JsonAdditionsFor(options))),
        alarms_(options.alarms_path.empty()
                    ? nullptr
                    : std::make_unique<LiveAlarmLog>(
                          options.alarms_path, *files.limits, LocaleDecimalSeparator(),
                          [](const std::string& text) { PrintMessage(text); }, &files.beyond_table)),
        influx_(options.influx_path.empty() && options.influx_url.isEmpty()
                    ? nullptr
                    : std::make_unique<LiveInflux>(InfluxOutputsOf(options), InfluxTagsOf("live"), PrintMessage)),
        forwarder_(OpenForwarder(options, forwarding_problem_)),
        archiving_(OpenRunArchiving(options)),
        mqtt_(StartMqttPublisher(options)),
        mqtt_records_(mqtt_ ? std::make_unique<LiveMqttRecords>(*mqtt_, files.JsonAdditionsFor(options)) : nullptr),
        listener_(store_,
                  {json_.get(), influx_.get(), forwarder_.get(), archiving_.get(), mqtt_.get(), mqtt_records_.get(),
                   alarms_.get()},
                  idle_),
        decoding_(store_, listener_),
        link_(*options.tnc) {}

  // Opens the outputs written while the run goes; false, after saying so,
  // when one cannot be opened.
  bool OpenStreams() {
    if (!options_.archive_path.empty() && !archiving_) return false;
    if (options_.forward && !forwarder_) {
      PrintMessage(CannotForwardText(forwarding_problem_));
      return false;
    }
    if (json_ && !json_->IsOpen()) {
      PrintMessage(options_.json_path + " could not be written");
      return false;
    }
    if (alarms_ && !alarms_->IsOpen()) {
      PrintMessage(options_.alarms_path + " could not be written");
      return false;
    }
    if (const std::optional<std::string> problem = influx_ ? LiveInfluxProblem(*influx_) : std::nullopt) {
      PrintMessage(*problem);
      return false;
    }
    if (options_.record_path.empty()) return true;
    const std::string path = RecordingPath(options_.record_path);
    if (!decoding_.RecordTo(path,
                            [path](const RecordingEvent& event) { PrintMessage(RecordingEventText(path, event)); })) {
      PrintMessage(path + " could not be opened for the recording");
      return false;
    }
    PrintMessage("Recording to " + path);
    return true;
  }

  void Start() {
    QObject::connect(&link_, &TncLink::StatusChanged, [](const QString& text) { PrintMessage(text.toStdString()); });
    QObject::connect(&link_, &TncLink::Received,
                     [this](const QByteArray& bytes) { decoding_.Feed(bytes, QDateTime::currentMSecsSinceEpoch()); });
    QObject::connect(&link_, &TncLink::Lost, [this] { decoding_.LinkLost(); });
    idle_.setSingleShot(true);
    idle_.setInterval(std::chrono::milliseconds(options_.idle_flush_ms));
    QObject::connect(&idle_, &QTimer::timeout, [this] { WriteLatestRecord(); });
    if (const std::error_code error = CallOnStopSignals(&link_, [] { QCoreApplication::quit(); }))
      PrintMessage("no pipe for the stop signals (" + error.message() + "): they are looked for every 0.1 s instead");
    if (options_.duration_ms)
      QTimer::singleShot(std::chrono::milliseconds(*options_.duration_ms), &link_, [] { QCoreApplication::quit(); });
    if (forwarder_) {
      const auto print_status = [this] { PrintMessage("forwarding: " + forwarder_->StatusText().toStdString()); };
      QObject::connect(&forwarder_->Poster(), &RetryingPoster::PostFailed, print_status);
      QObject::connect(forwarder_.get(), &SidsForwarder::StorageChanged, print_status);
      forwarder_->Start();
    }
    link_.Open();
  }

  // Closes the link and writes what is left; the exit code.
  int Finish() {
    link_.Close();
    decoding_.FinishRecording();
    idle_.stop();
    WriteLatestRecord();
    if (json_) json_->Finish(store_);
    if (alarms_) alarms_->Finish(store_);
    const bool influx_written = !influx_ || influx_->Finish();
    const bool forwarding_kept = !forwarder_ || FinishForwarding();
    const bool archived = !archiving_ || archiving_->Finish();
    const bool mqtt_delivered = !mqtt_ || FinishMqttPublishing(*mqtt_);
    const bool streams_written = StreamsWritten() && influx_written && forwarding_kept && archived && mqtt_delivered;
    const bool end_outputs_written = WriteEndOutputs();
    PrintMessage(std::to_string(store_.RecordCount()) + " records from " + link_.Address().Describe().toStdString() +
                 ", " + std::to_string(listener_.accepted_frames) + " frames accepted");
    return streams_written && end_outputs_written ? kExitOk : kExitFailure;
  }

 private:
  // Lets a post already out come back, so that its frame is not sent again
  // by the next run, writes what the queue holds in memory only, and says how
  // forwarding went; false when frames were neither forwarded nor stored.
  bool FinishForwarding() {
    RetryingPoster& poster = forwarder_->Poster();
    WaitForPoster(poster, kLastAnswerWait, [&poster] { return !poster.PostInFlight(); });
    const std::size_t lost = forwarder_->FinishQueue();
    PrintMessage("forwarding: " + forwarder_->StatusText().toStdString());
    if (lost > 0) PrintMessage("forwarding: " + forwarder_->LostFramesText(lost).toStdString());
    return lost == 0;
  }

  void WriteLatestRecord() {
    if (json_) json_->WriteLatestRecord(store_);
    if (influx_) influx_->WriteLatestRecord(store_);
    if (mqtt_records_) mqtt_records_->PublishLatestRecord(store_);
  }

  // The JSON Lines and the recording, written as the run went; false, after
  // saying so, when a write failed or frames were left out of the recording.
  // Frames too short to record are said too.
  bool StreamsWritten() const {
    bool written = true;
    if (json_ && json_->Failed()) {
      PrintMessage(options_.json_path + " could not be written");
      written = false;
    }
    if (alarms_ && alarms_->Failed()) {
      PrintMessage(options_.alarms_path + " could not be written");
      written = false;
    }
    if (const LiveRecording* recording = decoding_.Recording()) {
      for (const std::string& note : RecordingEndNotes(*recording)) PrintMessage(note);
      if (recording->FramesLeftOutOfFile() > 0) written = false;
    }
    return written;
  }

  // The CSV table and the TLM report; a report of a record the run never
  // received is said so, and the table is written all the same.
  bool WriteEndOutputs() {
    if (options_.tlm_path.empty() || store_.HasRecord(options_.tlm_record))
      return WriteTableAndReport(options_, store_);
    PrintMessage("--record " + std::to_string(options_.tlm_record) + " names no record: the run received " +
                 std::to_string(store_.RecordCount()));
    Options table_only = options_;
    table_only.tlm_path.clear();
    WriteTableAndReport(table_only, store_);
    return false;
  }

  const Options& options_;
  RecordStore store_;
  QTimer idle_;
  std::unique_ptr<LiveJsonLines> json_;
  std::unique_ptr<LiveAlarmLog> alarms_;
  std::unique_ptr<LiveInflux> influx_;
  SidsForwarderProblem forwarding_problem_;
  std::unique_ptr<SidsForwarder> forwarder_;
  std::unique_ptr<RunArchiving> archiving_;
  std::unique_ptr<MqttPublisher> mqtt_;
  std::unique_ptr<LiveMqttRecords> mqtt_records_;
  LiveListener listener_;
  LiveDecoding decoding_;
  TncLink link_;
};

}  // namespace

int RunLive(const Options& options, AnalysisFiles& files) {
  LiveRun run(options, files);
  if (!run.OpenStreams()) return kExitFailure;
  run.Start();
  QCoreApplication::exec();
  return run.Finish();
}

}  // namespace zk5
