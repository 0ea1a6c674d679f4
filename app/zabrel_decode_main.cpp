// zabrel-decode: the decoder without its window, for ground-station pipelines.
//
//   zabrel-decode (--kiss | --text) [--json PATH] [--csv PATH]
//                 [--tlm PATH --record N] FILE...
//
// Reads the FILEs in the order given into one store, exactly as the window's
// batch load of that kind does, and writes the records out.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "export/csv_table.h"
#include "export/json_lines.h"
#include "export/number_format.h"
#include "export/output_file.h"
#include "export/tlm_report.h"
#include "input/telemetry_session.h"

namespace zk5 {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The command has no window to keep alive: it only counts what was accepted.
class CountingListener : public QuietLoadListener {
 public:
  void FileStarted(const std::string&) override { ++files_started; }
  void KissFrameAccepted(int, std::span<const std::uint8_t>) override { ++accepted_frames; }

  long files_started = 0;
  long accepted_frames = 0;
};

void PrintError(const std::string& message) { std::fprintf(stderr, "zabrel-decode: %s\n", message.c_str()); }

int UsageError(const QCommandLineParser& parser, const QString& message) {
  PrintError(message.toStdString());
  std::fprintf(stderr, "\n%s", parser.helpText().toLocal8Bit().constData());
  return kExitUsage;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

struct Options {
  CaptureKind kind = CaptureKind::kKiss;
  std::vector<std::string> files;
  std::string json_path;  // each output: empty when not asked for
  std::string csv_path;
  std::string tlm_path;
  int tlm_record = 0;
};

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Decodes Zabrel-K5 telemetry captures. The FILEs are read in the order given into one\n"
      "store, as one batch, exactly as the window's batch load of that kind reads them.\n"
      "Without --json, --csv or --tlm the CSV table goes beside the last FILE, as the\n"
      "window's \"Write CSV File\" writes it.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"kiss", "The FILEs are KISS captures."});
  parser.addOption({"text", "The FILEs are hex-text captures."});
  parser.addOption({"json", "Write the records as JSON Lines to <path> (- for standard output).", "path"});
  parser.addOption({"csv", "Write the CSV table to <path> (- for standard output).", "path"});
  parser.addOption({"tlm", "Write the TLM report of record --record to <path> (- for standard output).", "path"});
  parser.addOption({"record", "The record the TLM report shows, 1 to the number of records.", "N"});
  parser.addPositionalArgument("FILE", "Capture files, read in this order.", "FILE...");
}

// Writes one output; false, after saying so, when it could not be written.
template <class Write>
bool WriteOutput(const std::string& path, Write&& write) {
  OutputFile output(path);
  write(output);
  if (output.Commit()) return true;
  PrintError(path + " could not be written");
  return false;
}

bool WriteOutputs(const Options& options, const RecordStore& store, const std::string& input_path) {
  const std::string separator = LocaleDecimalSeparator();
  bool written = true;
  if (!options.json_path.empty()) {
    written &= WriteOutput(options.json_path, [&](OutputFile& out) { WriteJsonLines(store, out); });
  }
  if (!options.csv_path.empty()) {
    written &= WriteOutput(options.csv_path,
                           [&](OutputFile& out) { WriteCsvTable(ChannelTableNames(), store, separator, out); });
  }
  if (!options.tlm_path.empty()) {
    written &= WriteOutput(options.tlm_path, [&](OutputFile& out) {
      out.Write(TlmReportText(PanelRowsOf(*store.RecordAt(options.tlm_record), separator)));
    });
  }
  if (options.json_path.empty() && options.csv_path.empty() && options.tlm_path.empty()) {
    const std::string status = ExportCsvTable(input_path, ChannelTableNames(), store, separator);
    PrintError(status);
    written = status.ends_with(" has been written");
  }
  return written;
}

std::string Summary(const Options& options, const RecordStore& store, const CountingListener& listener,
                    const BatchOutcome& outcome) {
  const long files_read = listener.files_started - static_cast<long>(outcome.unopened.size());
  std::string summary = std::to_string(store.RecordCount()) + " records from " + std::to_string(files_read) + " of " +
                        std::to_string(options.files.size()) + " files";
  if (options.kind == CaptureKind::kKiss)
    summary += ", " + std::to_string(listener.accepted_frames) + " frames accepted";
  return summary;
}

// The options as the user gave them, or the usage error they hold.
std::optional<QString> ReadOptions(const QCommandLineParser& parser, Options& options) {
  if (parser.isSet("kiss") == parser.isSet("text")) return "give exactly one of --kiss and --text";
  if (parser.positionalArguments().isEmpty()) return "no capture FILE given";
  if (parser.isSet("tlm") != parser.isSet("record")) return "--tlm and --record go together";

  options.kind = parser.isSet("kiss") ? CaptureKind::kKiss : CaptureKind::kHexText;
  for (const QString& file : parser.positionalArguments()) options.files.push_back(LocalPath(file));
  for (const auto& [name, path] : {std::pair{"json", &options.json_path}, std::pair{"csv", &options.csv_path},
                                   std::pair{"tlm", &options.tlm_path}}) {
    if (!parser.isSet(name)) continue;
    *path = LocalPath(parser.value(name));
    if (path->empty()) return QString("--%1 needs a path, or - for standard output").arg(name);
  }
  if (parser.isSet("record")) {
    bool is_number = false;
    options.tlm_record = parser.value("record").toInt(&is_number);
    if (!is_number) return "--record needs a whole number";
  }
  return std::nullopt;
}

}  // namespace
}  // namespace zk5

int main(int argc, char* argv[]) {
  using namespace zk5;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("zabrel-decode");
  QCoreApplication::setApplicationVersion(ZK5_VERSION);

  QCommandLineParser parser;
  Describe(parser);
  if (!parser.parse(QCoreApplication::arguments())) return UsageError(parser, parser.errorText());
  if (parser.isSet("help")) parser.showHelp(kExitOk);
  if (parser.isSet("version")) parser.showVersion();
  Options options;
  if (const auto error = ReadOptions(parser, options)) return UsageError(parser, *error);

  TelemetrySession session;
  CountingListener listener;
  const BatchOutcome outcome = session.LoadCaptureBatch(options.kind, options.files, listener);
  const RecordStore& store = session.Store();
  if (!options.tlm_path.empty() && store.RecordAt(options.tlm_record) == nullptr) {
    return UsageError(
        parser,
        QString("--record %1 names no record: the captures hold %2").arg(options.tlm_record).arg(store.RecordCount()));
  }

  int status = kExitOk;
  for (const std::string& path : outcome.unopened) {
    PrintError(path + " could not be opened");
    status = kExitFailure;
  }
  if (!WriteOutputs(options, store, session.InputPath())) status = kExitFailure;
  PrintError(Summary(options, store, listener, outcome));
  return status;
}
