// zabrel-decode: the decoder without its window, for ground-station pipelines.
//
//   zabrel-decode (--kiss | --text | --satnogs) [--json PATH] [--csv PATH]
//                 [--csv-times PATH] [--tlm PATH --record N] [--limits FILE [--alarms PATH]]
//                 [--iv-figures] [--derived FILE]
//                 [--influx PATH] [--influx-url URL [--influx-db NAME]] [--mqtt URL] FILE...
//   zabrel-decode (--kiss-tcp HOST:PORT | --kiss-serial DEVICE[:BAUD])
//                 [--record-to PATH] [--duration SECONDS] [--idle-flush SECONDS] [--forward]
//                 [--json PATH] [--csv PATH] [--csv-times PATH] [--tlm PATH --record N]
//                 [--influx PATH] [--influx-url URL [--influx-db NAME]] [--archive DB] [--mqtt URL]
//                 [--limits FILE --alarms PATH] [--iv-figures] [--derived FILE]
//   zabrel-decode --archive DB (--kiss | --text | --satnogs) FILE...
//   zabrel-decode --archive DB [--from TIME] [--to TIME] [outputs as above] | --passes
//   zabrel-decode --archive DB --fetch-satnogs-db [--from TIME] [--to TIME]
//   zabrel-decode --describe (kaitai | channels)
//
// Reads the FILEs in the order given into one store, exactly as the window's
// batch load of that kind does, and writes the records out; or decodes what
// a TNC receives, live (live_run.h); adds frames to the archive and decodes
// it (archive_command.h); or writes a description of the frames.

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "app/analysis_files.h"
#include "app/archive_command.h"
#include "app/command_line.h"
#include "app/influx_output.h"
#include "app/live_run.h"
#include "app/mqtt_output.h"
#include "app/store_outputs.h"
#include "export/channel_reference.h"
#include "export/csv_table.h"
#include "export/kaitai_description.h"
#include "export/number_format.h"

namespace zk5 {
namespace {

// The command has no window to keep alive: it only counts what was accepted,
// and publishes each frame with --mqtt.
class CountingListener : public QuietLoadListener {
 public:
  explicit CountingListener(MqttFilePublishing* mqtt) : mqtt_(mqtt) {}

  void FileStarted(const std::string&) override { ++files_started; }
  void KissFrameAccepted(int, std::span<const std::uint8_t> ax25, std::int64_t received_ms) override {
    ++accepted_frames;
    if (mqtt_ != nullptr) mqtt_->PublishFrame(ax25, received_ms);
  }

  long files_started = 0;
  long accepted_frames = 0;

 private:
  MqttFilePublishing* mqtt_;
};

// The capture kind as the InfluxDB lines' source tag names it.
std::string CaptureSourceName(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::kKiss:
      return "kiss";
    case CaptureKind::kHexText:
      return "text";
    case CaptureKind::kSatnogs:
      return "satnogs";
  }
  return "";
}

// `source_name` tags the InfluxDB lines.
bool WriteOutputs(const Options& options, const RecordStore& store, const ExportSource& source,
                  const std::string& source_name, AnalysisFiles& files) {
  if (options.json_path.empty() && options.csv_path.empty() && options.csv_times_path.empty() &&
      options.tlm_path.empty() && options.influx_path.empty() && options.influx_url.isEmpty() &&
      options.mqtt_url.empty() && options.alarms_path.empty()) {
    const ExportOutcome outcome = ExportCsvTable(source, ChannelTableNames(), store, LocaleDecimalSeparator());
    PrintMessage(outcome.StatusText());
    return outcome.written;
  }
  bool written = true;
  if (!options.json_path.empty()) written &= WriteJsonOutput(options.json_path, store, files.JsonAdditionsFor(options));
  written &= WriteTableAndReport(options, store);
  if (!options.alarms_path.empty())
    written &= WriteAlarmOutput(options.alarms_path, *files.limits, files.beyond_table, store);
  if (!options.influx_path.empty() || !options.influx_url.isEmpty())
    written &= WriteInfluxOutputs(options, store, InfluxTagsOf(source_name));
  return written;
}

std::string Summary(const Options& options, const RecordStore& store, const CountingListener& listener,
                    const BatchOutcome& outcome) {
  const long files_read = listener.files_started - static_cast<long>(outcome.unopened.size());
  std::string summary = std::to_string(store.RecordCount()) + " records from " + std::to_string(files_read) + " of " +
                        std::to_string(options.files.size()) + " files";
  if (options.kind == CaptureKind::kKiss)
    summary += ", " + std::to_string(listener.accepted_frames) + " frames accepted";
  if (options.kind == CaptureKind::kSatnogs)
    summary +=
        ", " + std::to_string(outcome.satnogs.decoded) + " frames decoded, " + SatnogsCountsText(outcome.satnogs);
  return summary;
}

// The output option that names one of the inputs read (the FILEs, the
// archive), which it would replace; nullopt when none does.
std::optional<QString> OutputReplacingAnInput(const Options& options, const std::vector<std::string>& inputs,
                                              const char* inputs_name = "one of the FILEs read") {
  for (const auto& [name, path] :
       {std::pair{"json", &options.json_path}, std::pair{"csv", &options.csv_path},
        std::pair{"csv-times", &options.csv_times_path}, std::pair{"tlm", &options.tlm_path},
        std::pair{"influx", &options.influx_path}, std::pair{"alarms", &options.alarms_path}}) {
    if (!path->empty() && *path != "-" && IsOneOf(*path, inputs))
      return QString("--%1 %2 is %3: it would be replaced").arg(name, QString::fromStdString(*path), inputs_name);
  }
  return std::nullopt;
}

int TlmRecordUsageError(const QCommandLineParser& parser, const Options& options, const RecordStore& store,
                        const QString& holder) {
  return UsageError(
      parser,
      QString("--record %1 names no record: %2 %3").arg(options.tlm_record).arg(holder).arg(store.RecordCount()));
}

// The archive's frames (all, or those of --from and --to) decoded as one
// batch into the outputs, or its pass list.
int DecodeArchive(const QCommandLineParser& parser, const Options& options) {
  if (const std::optional<QString> problem = OutputReplacingAnInput(options, {options.archive_path}, "the archive"))
    return UsageError(parser, *problem);
  AnalysisFiles files;
  if (const std::optional<QString> problem = ReadAnalysisFiles(options, files)) return UsageError(parser, *problem);
  const std::unique_ptr<Archive> archive = OpenArchive(options.archive_path, ArchiveOpening::kExisting);
  if (!archive) return kExitFailure;
  if (options.passes) return WritePassList(*archive, options.archive_path);
  RecordStore store;
  const ArchiveError error = options.from_ms || options.to_ms
                                 ? archive->ReadRange(options.from_ms.value_or(kEarliestReceptionMs),
                                                      options.to_ms.value_or(kLatestReceptionMs), store)
                                 : archive->ReadAll(store);
  if (error) {
    PrintMessage("the archive " + options.archive_path + " " + ArchiveErrorText(error));
    return kExitFailure;
  }
  if (!options.tlm_path.empty() && !store.HasRecord(options.tlm_record))
    return TlmRecordUsageError(parser, options, store, "the archive holds");
  const int status = WriteOutputs(options, store, {options.archive_path, {options.archive_path}}, "archive", files)
                         ? kExitOk
                         : kExitFailure;
  if (files.limits) ReportOutOfLimits(*files.limits, files.beyond_table, store);
  PrintMessage(std::to_string(store.RecordCount()) + " records from the archive " + options.archive_path);
  return status;
}

int DecodeFiles(const QCommandLineParser& parser, const Options& options) {
  if (const std::optional<QString> problem = OutputReplacingAnInput(options, options.files))
    return UsageError(parser, *problem);
  AnalysisFiles files;
  if (const std::optional<QString> problem = ReadAnalysisFiles(options, files)) return UsageError(parser, *problem);
  const std::unique_ptr<MqttPublisher> mqtt = StartMqttPublisher(options);
  std::optional<MqttFilePublishing> mqtt_publishing;
  if (mqtt) mqtt_publishing.emplace(*mqtt);
  TelemetrySession session;
  CountingListener listener(mqtt_publishing ? &*mqtt_publishing : nullptr);
  const BatchOutcome outcome = session.LoadCaptureBatch(options.kind, options.files, listener);
  const RecordStore& store = session.Store();
  if (!options.tlm_path.empty() && !store.HasRecord(options.tlm_record))
    return TlmRecordUsageError(parser, options, store, "the captures hold");

  int status = kExitOk;
  for (const std::string& path : outcome.unopened) {
    PrintMessage(path + " could not be opened");
    status = kExitFailure;
  }
  if (outcome.unopened.size() == options.files.size()) {
    PrintMessage("no FILE could be read: nothing written");
    status = kExitFailure;
  } else if (!WriteOutputs(options, store, {session.InputPath(), session.BatchFiles()}, CaptureSourceName(options.kind),
                           files)) {
    status = kExitFailure;
  }
  if (mqtt) {
    mqtt_publishing->PublishRecords(store, files.JsonAdditionsFor(options));
    if (!FinishMqttPublishing(*mqtt)) status = kExitFailure;
  }
  if (files.limits) ReportOutOfLimits(*files.limits, files.beyond_table, store);
  PrintMessage(Summary(options, store, listener, outcome));
  return status;
}

// Writes the Kaitai Struct description or the channel reference to standard
// output.
int Describe(const std::string& what) {
  const std::string text = what == "kaitai" ? KaitaiDescription() : ChannelReference();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    PrintMessage("standard output could not be written");
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace
}  // namespace zk5

int main(int argc, char* argv[]) {
  using namespace zk5;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zabrel-decode");
  QCoreApplication::setApplicationVersion(ZK5_VERSION);

  QCommandLineParser parser;
  DescribeOptions(parser);
  if (!parser.parse(QCoreApplication::arguments())) return UsageError(parser, parser.errorText());
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  if (parser.isSet("version")) parser.showVersion();
  Options options;
  if (const auto error = ReadOptions(parser, options)) return UsageError(parser, *error);
  if (!options.describe.empty()) return Describe(options.describe);
  if (options.tnc) {
    AnalysisFiles files;
    if (const std::optional<QString> problem = ReadAnalysisFiles(options, files)) return UsageError(parser, *problem);
    return RunLive(options, files);
  }
  if (!options.archive_path.empty()) {
    if (options.fetch_satnogs_db) return FetchIntoArchive(options);
    return options.files.empty() ? DecodeArchive(parser, options) : AddFilesToArchive(options);
  }
  return DecodeFiles(parser, options);
}
