#include "app/live_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/influx_output.h"
#include "app/stop_signals.h"
#include "app/store_outputs.h"
#include "export/live_json_lines.h"
#include "input/live_decoding.h"

namespace zk5 {
namespace {

// Hears of every accepted frame: counts it, lets the JSON stream write the
// record a housekeeping frame completes, and restarts the idle time.
class LiveListener : public QuietLoadListener {
 public:
  LiveListener(const RecordStore& store, LiveJsonLines* json, LiveInflux* influx, QTimer& idle)
      : store_(store), json_(json), influx_(influx), idle_(idle) {}

  void KissFrameAccepted(int, std::span<const std::uint8_t> ax25) override {
    ++accepted_frames;
    const FrameKind kind = FrameKindOf(ax25.size());
    if (json_ != nullptr) json_->FrameArriving(kind, store_);
    if (influx_ != nullptr) influx_->FrameArriving(kind, store_);
    idle_.start();
  }

  long accepted_frames = 0;

 private:
  const RecordStore& store_;
  LiveJsonLines* json_;
  LiveInflux* influx_;
  QTimer& idle_;
};

// The recording's path: `path` itself, or a file named for the start of the
// run when `path` is a folder.
std::string RecordingPath(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_directory(path, error)) return path;
  return (std::filesystem::path(path) / LiveRecordingName(QDateTime::currentMSecsSinceEpoch())).string();
}

class LiveRun {
 public:
  explicit LiveRun(const Options& options)
      : options_(options),
        json_(options.json_path.empty() ? nullptr : std::make_unique<LiveJsonLines>(options.json_path)),
        influx_(options.influx_path.empty() && options.influx_url.isEmpty()
                    ? nullptr
                    : std::make_unique<LiveInflux>(options, InfluxTagsOf("live"))),
        listener_(store_, json_.get(), influx_.get(), idle_),
        decoding_(store_, listener_),
        link_(*options.tnc) {}

  // Opens the outputs written while the run goes; false, after saying so,
  // when one cannot be opened.
  bool OpenStreams() {
    if (json_ && !json_->IsOpen()) {
      PrintError(options_.json_path + " could not be written");
      return false;
    }
    if (influx_ && !influx_->IsOpen()) {
      PrintError(options_.influx_path + " could not be written");
      return false;
    }
    if (options_.record_path.empty()) return true;
    const std::string path = RecordingPath(options_.record_path);
    if (!decoding_.RecordTo(path)) {
      PrintError(path + " could not be opened for the recording");
      return false;
    }
    PrintError("Recording to " + path);
    return true;
  }

  void Start() {
    QObject::connect(&link_, &TncLink::StatusChanged, [](const QString& text) { PrintError(text.toStdString()); });
    QObject::connect(&link_, &TncLink::Received,
                     [this](const QByteArray& bytes) { decoding_.Feed(bytes, QDateTime::currentMSecsSinceEpoch()); });
    QObject::connect(&link_, &TncLink::Lost, [this] { decoding_.LinkLost(); });
    idle_.setSingleShot(true);
    idle_.setInterval(std::chrono::milliseconds(options_.idle_flush_ms));
    QObject::connect(&idle_, &QTimer::timeout, [this] { WriteLatestRecord(); });
    CallOnStopSignals(&link_, [] { QCoreApplication::quit(); });
    if (options_.duration_ms)
      QTimer::singleShot(std::chrono::milliseconds(*options_.duration_ms), &link_, [] { QCoreApplication::quit(); });
    link_.Open();
  }

  // Closes the link and writes what is left; the exit code.
  int Finish() {
    link_.Close();
    idle_.stop();
    WriteLatestRecord();
    const bool influx_written = !influx_ || influx_->Finish();
    const bool streams_written = StreamsWritten() && influx_written;
    const bool end_outputs_written = WriteEndOutputs();
    PrintError(std::to_string(store_.RecordCount()) + " records from " + link_.Address().Describe().toStdString() +
               ", " + std::to_string(listener_.accepted_frames) + " frames accepted");
    return streams_written && end_outputs_written ? kExitOk : kExitFailure;
  }

 private:
  void WriteLatestRecord() {
    if (json_) json_->WriteLatestRecord(store_);
    if (influx_) influx_->WriteLatestRecord(store_);
  }

  // The JSON Lines and the recording, written as the run went; false, after
  // saying so, when a write failed.
  bool StreamsWritten() const {
    bool written = true;
    if (json_ && json_->Failed()) {
      PrintError(options_.json_path + " could not be written");
      written = false;
    }
    if (const LiveRecording* recording = decoding_.Recording(); recording && recording->Failed()) {
      PrintError(recording->Path() + " could not be written");
      written = false;
    }
    return written;
  }

  // The CSV table and the TLM report; a report of a record the run never
  // received is said so, and the table is written all the same.
  bool WriteEndOutputs() {
    if (options_.tlm_path.empty() || store_.RecordAt(options_.tlm_record) != nullptr)
      return WriteTableAndReport(options_, store_);
    PrintError("--record " + std::to_string(options_.tlm_record) + " names no record: the run received " +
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
  std::unique_ptr<LiveInflux> influx_;
  LiveListener listener_;
  LiveDecoding decoding_;
  TncLink link_;
};

}  // namespace

int RunLive(const Options& options) {
  LiveRun run(options);
  if (!run.OpenStreams()) return kExitFailure;
  run.Start();
  QCoreApplication::exec();
  return run.Finish();
}

}  // namespace zk5
