// zabrel-decode: the decoder without its window, for ground-station pipelines.
//
//   zabrel-decode (--kiss | --text) [--json PATH] FILE...
//
// Reads the FILEs in the order given into one store, exactly as the window's
// batch load of that kind does, and writes the records out.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

#include "export/json_lines.h"
#include "export/output_file.h"
#include "input/telemetry_session.h"

namespace zk5 {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The command has no window to keep alive: it only counts what was accepted.
class CountingListener : public LoadListener {
 public:
  void FileStarted(const std::string&) override { ++files_started; }
  void PassPendingEvents() override {}
  void KissFrameAccepted(int, std::span<const std::uint8_t>) override { ++accepted_frames; }
  void FileFinished() override {}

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
  CaptureKind kind;
  std::vector<std::string> files;
  std::string json_path;  // empty: no JSON output
};

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Decodes Zabrel-K5 telemetry captures. The FILEs are read in the order given into one\n"
      "store, as one batch, exactly as the window's batch load of that kind reads them.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"kiss", "The FILEs are KISS captures."});
  parser.addOption({"text", "The FILEs are hex-text captures."});
  parser.addOption({"json", "Write the records as JSON Lines to <path> (- for standard output).", "path"});
  parser.addPositionalArgument("FILE", "Capture files, read in this order.", "FILE...");
}

int Run(const Options& options) {
  TelemetrySession session;
  CountingListener listener;
  const BatchOutcome outcome = session.LoadCaptureBatch(options.kind, options.files, listener);

  int status = kExitOk;
  for (const std::string& path : outcome.unopened) {
    PrintError(path + " could not be opened");
    status = kExitFailure;
  }
  if (!options.json_path.empty()) {
    OutputFile output(options.json_path);
    WriteJsonLines(session.Store(), output);
    if (!output.Commit()) {
      PrintError(options.json_path + " could not be written");
      status = kExitFailure;
    }
  }

  const long files_read = listener.files_started - static_cast<long>(outcome.unopened.size());
  std::string summary = std::to_string(session.Store().RecordCount()) + " records from " +
                        std::to_string(files_read) + " of " + std::to_string(options.files.size()) + " files";
  if (options.kind == CaptureKind::kKiss) summary += ", " + std::to_string(listener.accepted_frames) + " frames accepted";
  PrintError(summary);
  return status;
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

  if (parser.isSet("kiss") == parser.isSet("text")) return UsageError(parser, "give exactly one of --kiss and --text");
  if (parser.positionalArguments().isEmpty()) return UsageError(parser, "no capture FILE given");

  Options options;
  options.kind = parser.isSet("kiss") ? CaptureKind::kKiss : CaptureKind::kHexText;
  for (const QString& file : parser.positionalArguments()) options.files.push_back(LocalPath(file));
  if (parser.isSet("json")) {
    options.json_path = LocalPath(parser.value("json"));
    if (options.json_path.empty()) return UsageError(parser, "--json needs a path, or - for standard output");
  }
  return Run(options);
}
