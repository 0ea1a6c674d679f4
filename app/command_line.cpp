/*
 * Turns the Qt command line into Options, or into the first usage error as a message. ReadOptions
 * handles --describe alone. Otherwise it picks one mode: reading the archive, a live run, or
 * capture FILEs. It then reads the archive options, then the output options, which call the
 * analysis options. Each reader fills only its own fields and returns at the first conflict, so
 * Options may be partly filled when an error comes back. The mode tests IsLive and ReadsArchive
 * look at the parser, not at Options. The option names queried here must match those
 * DescribeOptions registers before parsing.
 */
#include "app/command_line.h"

#include <QFile>
#include <cmath>
#include <cstdio>

#include "core/quoted_text.h"
#include "core/reception_time.h"
#include "export/mqtt_publisher.h"

namespace zk5 {
namespace {

// QFile::encodeName gives the path in the local 8-bit file-name encoding, so non-ASCII paths reach
// the file APIs as the system expects them.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Either TNC option alone makes the run live; giving both is rejected later, in ReadLiveOptions.
bool IsLive(const QCommandLineParser& parser) { return parser.isSet("kiss-tcp") || parser.isSet("kiss-serial"); }

// Reading the archive: --archive and no FILE.
bool ReadsArchive(const QCommandLineParser& parser) {
  // With FILEs or a live run, --archive means adding frames to it instead of reading it.
  return parser.isSet("archive") && !IsLive(parser) && parser.positionalArguments().isEmpty();
}

// A positive number of seconds, in milliseconds (at least 1).
std::optional<long long> Milliseconds(const QString& seconds_text) {
  bool is_number = false;
  const double seconds = seconds_text.toDouble(&is_number);
  // Bad text, NaN, infinity, zero and negatives are refused. The 1e9 s cap keeps seconds*1000 (at
  // most 1e12) well inside long long.
  if (!is_number || !std::isfinite(seconds) || seconds <= 0 || seconds > 1e9) return std::nullopt;
  // The floor of 1 ms applies to tiny values: "0.0004" gives 0.4, which rounds to 0 and becomes 1.
  // "2.5" gives 2500.
  return std::max(1LL, std::llround(seconds * 1000));
}

std::optional<QString> ReadFileOptions(const QCommandLineParser& parser, Options& options) {
  // The live-only options are checked first, so the message names the stray option rather than a
  // missing kind.
  for (const char* live_only : {"record-to", "duration", "idle-flush", "forward"}) {
    if (parser.isSet(live_only)) return QString("--%1 goes with --kiss-tcp or --kiss-serial").arg(live_only);
  }
  // Each bool counts as 0 or 1, so both no kind and two kinds give a count other than 1 and are
  // refused.
  const int kinds_given = int{parser.isSet("kiss")} + int{parser.isSet("text")} + int{parser.isSet("satnogs")};
  if (kinds_given != 1) return "give exactly one of --kiss, --text and --satnogs";
  if (parser.positionalArguments().isEmpty()) return "no capture FILE given";
  // kSatnogs is reached only because exactly one kind was confirmed above.
  options.kind = parser.isSet("kiss")   ? CaptureKind::kKiss
                 : parser.isSet("text") ? CaptureKind::kHexText
                                        : CaptureKind::kSatnogs;
  // The files keep the order given, which is the order they are read in.
  for (const QString& file : parser.positionalArguments()) options.files.push_back(LocalPath(file));
  return std::nullopt;
}

std::optional<QString> ReadLiveOptions(const QCommandLineParser& parser, Options& options) {
  // Both TNC options at once are refused before either address is parsed.
  if (parser.isSet("kiss-tcp") && parser.isSet("kiss-serial")) return "give one of --kiss-tcp and --kiss-serial";
  if (parser.isSet("kiss") || parser.isSet("text") || parser.isSet("satnogs") ||
      !parser.positionalArguments().isEmpty())
    return "a live run reads no FILE: give no --kiss, --text, --satnogs or FILE with --kiss-tcp or --kiss-serial";
  if (parser.isSet("kiss-tcp")) {
    // The TCP address is taken as UTF-8 text, while the serial device goes through LocalPath
    // because it is a file-system name.
    options.tnc = ParseTcpAddress(parser.value("kiss-tcp").toStdString());
    if (!options.tnc) return "--kiss-tcp needs HOST:PORT (an IPv6 host in brackets), the port 1 to 65535";
  } else {
    options.tnc = ParseSerialAddress(LocalPath(parser.value("kiss-serial")));
    if (!options.tnc) return "--kiss-serial needs DEVICE or DEVICE:BAUD, the baud rate a positive number";
  }
  if (parser.isSet("record-to")) {
    options.record_path = LocalPath(parser.value("record-to"));
    if (options.record_path.empty()) return "--record-to needs a path";
  }
  options.forward = parser.isSet("forward");
  if (parser.isSet("duration")) {
    // Milliseconds returns nullopt for bad text, so a set but empty duration_ms here means a usage
    // error.
    options.duration_ms = Milliseconds(parser.value("duration"));
    if (!options.duration_ms) return "--duration needs a positive number of seconds";
  }
  if (parser.isSet("idle-flush")) {
    const std::optional<long long> idle_ms = Milliseconds(parser.value("idle-flush"));
    if (!idle_ms) return "--idle-flush needs a positive number of seconds";
    // idle_flush_ms keeps its default of 5000 unless the option is given and valid.
    options.idle_flush_ms = *idle_ms;
  }
  return std::nullopt;
}

std::optional<QString> ReadArchiveOptions(const QCommandLineParser& parser, Options& options) {
  if (parser.isSet("archive")) {
    options.archive_path = LocalPath(parser.value("archive"));
    if (options.archive_path.empty()) return "--archive needs a path";
  }
  // Each pair holds a pointer into options, so --from and --to get the same checks. Each needs the
  // archive-reading mode and a UTC time.
  for (const auto& [name, time] : {std::pair{"from", &options.from_ms}, std::pair{"to", &options.to_ms}}) {
    if (!parser.isSet(name)) continue;
    if (!ReadsArchive(parser)) return QString("--%1 goes with --archive and no FILE").arg(name);
    *time = ParseUtcTime(parser.value(name).toStdString());
    if (!*time) return QString("--%1 needs a UTC time such as 2026-12-13T01:02:03Z").arg(name);
  }
  // Equal times pass; only a start after the end is refused, e.g. --from 01:00 with --to 00:59.
  if (options.from_ms && options.to_ms && *options.from_ms > *options.to_ms) return "--from lies after --to";
  options.passes = parser.isSet("passes");
  if (options.passes && !ReadsArchive(parser)) return "--passes goes with --archive and no FILE";
  // Every option that would write decoded results. It is used by the exclusivity checks of
  // --passes, --fetch-satnogs-db and adding FILEs below.
  const bool outputs = parser.isSet("json") || parser.isSet("csv") || parser.isSet("csv-times") ||
                       parser.isSet("tlm") || parser.isSet("influx") || parser.isSet("influx-url") ||
                       parser.isSet("limits") || parser.isSet("alarms") || parser.isSet("mqtt");
  // Reading the archive has no frames arriving to publish, so --mqtt is refused there.
  if (ReadsArchive(parser) && parser.isSet("mqtt"))
    return "--mqtt publishes the frames of FILEs or a live run as they are read: give it no --archive without FILE";
  if (options.passes && (outputs || options.from_ms || options.to_ms))
    return "--passes writes the pass list alone: give no --from, --to or other output with it";
  options.fetch_satnogs_db = parser.isSet("fetch-satnogs-db");
  if (options.fetch_satnogs_db && !ReadsArchive(parser)) return "--fetch-satnogs-db goes with --archive and no FILE";
  if (options.fetch_satnogs_db && (outputs || options.passes))
    return "--fetch-satnogs-db fills the archive and writes nothing else: give no --passes or other output with it";
  // This is the adding mode: --archive with FILEs and no live run. Outputs are allowed with a live
  // run but not here.
  if (parser.isSet("archive") && !IsLive(parser) && !ReadsArchive(parser) && outputs)
    return "--archive with FILEs adds them to the archive and writes nothing else: give no output with it";
  return std::nullopt;
}

// The alarm log, the solar-cell figures and the derived channels.
std::optional<QString> ReadAnalysisOptions(const QCommandLineParser& parser, Options& options) {
  if (parser.isSet("alarms")) {
    // The alarm log is built from the limits check, so --alarms needs --limits.
    if (!parser.isSet("limits")) return "--alarms goes with --limits";
    options.alarms_path = LocalPath(parser.value("alarms"));
    if (options.alarms_path.empty()) return "--alarms needs a path, or - for standard output";
  }
  options.iv_figures = parser.isSet("iv-figures");
  // --mqtt counts as JSON here, since the records it publishes are JSON Lines objects.
  const bool json = parser.isSet("json") || parser.isSet("mqtt");
  if (options.iv_figures && !json) return "--iv-figures goes with --json or --mqtt";
  if (parser.isSet("derived")) {
    // --limits alone is enough for --derived, because limits lines may name derived channels.
    if (!json && !parser.isSet("limits")) return "--derived goes with --json, --mqtt or --limits";
    options.derived_path = LocalPath(parser.value("derived"));
    if (options.derived_path.empty()) return "--derived needs a file";
  }
  return std::nullopt;
}

std::optional<QString> ReadOutputOptions(const QCommandLineParser& parser, Options& options) {
  // Comparing the two bools with != refuses exactly one of the pair given without the other.
  if (parser.isSet("tlm") != parser.isSet("record")) return "--tlm and --record go together";
  for (const auto& [name, path] :
       {std::pair{"json", &options.json_path}, std::pair{"csv", &options.csv_path},
        std::pair{"csv-times", &options.csv_times_path}, std::pair{"tlm", &options.tlm_path}}) {
    if (!parser.isSet(name)) continue;
    *path = LocalPath(parser.value(name));
    // "-" is a non-empty path, so it passes here like any file name.
    if (path->empty()) return QString("--%1 needs a path, or - for standard output").arg(name);
  }
  if (parser.isSet("influx")) {
    options.influx_path = LocalPath(parser.value("influx"));
    if (options.influx_path.empty()) return "--influx needs a path, or - for standard output";
  }
  // A database name without a server URL is refused before the URL is parsed.
  if (parser.isSet("influx-db") && !parser.isSet("influx-url")) return "--influx-db goes with --influx-url";
  if (parser.isSet("influx-url")) {
    options.influx_url = QUrl(parser.value("influx-url"), QUrl::StrictMode);
    if (!options.influx_url.isValid() ||
        !(options.influx_url.scheme() == "http" || options.influx_url.scheme() == "https") ||
        options.influx_url.host().isEmpty())
      return "--influx-url needs an http:// or https:// URL";
  }
  if (parser.isSet("influx-db")) {
    options.influx_db = parser.value("influx-db");
    // An empty name is refused; when the option is absent, the default "zabrelk5" stays.
    if (options.influx_db.isEmpty()) return "--influx-db needs a database name";
  }
  if (parser.isSet("mqtt")) {
    options.mqtt_url = parser.value("mqtt").toStdString();
    // The URL may hold a password: the message does not repeat it.
    if (!ParseMqttUrl(options.mqtt_url))
      return "--mqtt needs mqtt://[USER[:PASSWORD]@]HOST[:PORT][/PREFIX], the port 1 to 65535, no + or # in the "
             "prefix";
  }
  if (parser.isSet("limits")) {
    // In a live run --limits is accepted only together with --alarms.
    if (IsLive(parser) && !parser.isSet("alarms")) return "--limits checks the records of FILEs, not a live run";
    options.limits_path = LocalPath(parser.value("limits"));
  }
  // Analysis option errors are returned before --record is parsed.
  if (auto error = ReadAnalysisOptions(parser, options)) return error;
  if (parser.isSet("record")) {
    bool is_number = false;
    // Only the form is checked here: "abc" fails, while "0" or "-3" pass this step.
    options.tlm_record = parser.value("record").toInt(&is_number);
    if (!is_number) return "--record needs a whole number";
  }
  return std::nullopt;
}

std::optional<QString> ReadDescribeOption(const QCommandLineParser& parser, Options& options) {
  options.describe = parser.value("describe").toStdString();
  // Only the two values given are accepted; any other text is a usage error.
  if (options.describe != "kaitai" && options.describe != "channels") return "--describe needs kaitai or channels";
  // Any option besides --describe makes optionNames longer than one, and any FILE is refused too.
  if (parser.optionNames().size() != 1 || !parser.positionalArguments().isEmpty())
    return "--describe goes alone: no FILE and no other option";
  return std::nullopt;
}

}  // namespace

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Decodes Zabrel-K5 telemetry captures. The FILEs are read in the order given into one\n"
      "store, as one batch, exactly as the window's batch load of that kind reads them.\n"
      "SatNOGS exports are decoded as one batch in time order, a frame heard again by\n"
      "another station within 10 minutes dropped.\n"
      "Without --json, --csv, --csv-times or --tlm the CSV table goes beside the last\n"
      "FILE, as the window's \"Write CSV File\" writes it.\n"
      "\n"
      "Live: with --kiss-tcp or --kiss-serial instead of FILEs it decodes what a TNC\n"
      "receives until SIGINT or SIGTERM, or for --duration seconds, reconnecting whenever\n"
      "the link is lost. --json then streams one line per record as the run goes: a\n"
      "record is written when the next one begins, when no frame has come for\n"
      "--idle-flush seconds, and at the end; a record changed after it was written is\n"
      "written again with the same number (keep the last line of each number).\n"
      "--csv and --tlm are written at the end, from everything received.\n"
      "\n"
      "Archive: --archive DB with FILEs adds their frames to the archive DB (made when\n"
      "missing), each file in one transaction; with a live run it adds every frame as it\n"
      "arrives. Without FILE it decodes the archive's frames (--from and --to: those\n"
      "received in that time) into the outputs, or writes its pass list (--passes).\n"
      "--fetch-satnogs-db downloads the satellite's frames from the SatNOGS DB into it\n"
      "(SATNOGS_DB_URL, NORAD_ID and SATNOGS_DB_TOKEN of conf.ini; the token may come\n"
      "from the environment variable ZABRELK5_SATNOGS_DB_TOKEN instead).");
  // Qt handles --help and --version itself.
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"kiss", "The FILEs are KISS captures."});
  parser.addOption({"text", "The FILEs are hex-text captures."});
  parser.addOption({"satnogs", "The FILEs are SatNOGS frame exports (YYYY-MM-DD HH:MM:SS|HEX lines)."});
  // The third field names the option's value, so this option takes one. Flags such as --kiss give
  // none and take no value.
  parser.addOption({"kiss-tcp", "Decode live from the KISS TCP port of a TNC at <HOST:PORT>.", "HOST:PORT"});
  parser.addOption(
      {"kiss-serial", "Decode live from a KISS TNC on the serial line <DEVICE[:BAUD]> (9600 Bd).", "DEVICE[:BAUD]"});
  parser.addOption({"record-to",
                    "Live: append every frame received, with its reception time, to the KISS capture <path> "
                    "(in a folder: zabrelk5_YYYYMMDD_HHMMSS.kss in it).",
                    "path"});
  parser.addOption({"duration", "Live: stop after <seconds>.", "seconds"});
  parser.addOption({"forward",
                    "Live: forward every frame to the SIDS server of conf.ini (SIDS_URL, NORAD_ID, CALLSIGN, "
                    "LONGITUDE, LATITUDE), frames the server has not taken kept in a queue on disk."});
  parser.addOption(
      {"idle-flush", "Live: write the latest record to --json when no frame has come for <seconds> (5).", "seconds"});
  parser.addOption({"json", "Write the records as JSON Lines to <path> (- for standard output).", "path"});
  parser.addOption({"csv", "Write the CSV table to <path> (- for standard output).", "path"});
  parser.addOption({"csv-times",
                    "Write the CSV table with a first column of reception times (UTC) to <path> "
                    "(- for standard output).",
                    "path"});
  parser.addOption({"tlm", "Write the TLM report of record --record to <path> (- for standard output).", "path"});
  parser.addOption({"record", "The record the TLM report shows, 1 to the number of records.", "N"});
  parser.addOption({"influx",
                    "Write the records with a reception time as InfluxDB line protocol to <path> "
                    "(- for standard output).",
                    "path"});
  parser.addOption({"influx-url",
                    "Post the InfluxDB lines to the InfluxDB 1.x server at <URL> (its /write endpoint), "
                    "5,000 lines a request.",
                    "URL"});
  parser.addOption({"influx-db", "The database --influx-url writes to (zabrelk5).", "NAME"});
  parser.addOption({"mqtt",
                    "Publish each record (its JSON Lines object) to PREFIX/records and each KISS frame to "
                    "PREFIX/frames of the MQTT broker at <URL>, mqtt://[USER[:PASSWORD]@]HOST[:PORT][/PREFIX] "
                    "(PREFIX zabrelk5/STATION of conf.ini unless given), QoS 1, the link state retained on "
                    "PREFIX/status.",
                    "URL"});
  parser.addOption({"limits",
                    "Check every record against the channel limits in <file> (the window's limits.ini lines, "
                    "also on solar-cell figures and the channels of --derived): the channels out of limits are "
                    "named on standard error, and in --json as \"limits\".",
                    "file"});
  parser.addOption({"alarms",
                    "Write the alarm log of --limits as CSV to <path> (- for standard output): a line each time a "
                    "channel's alarm changes, after its value has stayed at the new level for the persist of its "
                    "limits line. Live: each change as it happens, on complete records.",
                    "path"});
  parser.addOption(
      {"iv-figures", "Add each panel's solar-cell figures (Isc, Voc, Pmax, FF) to --json as \"iv_figures\"."});
  parser.addOption({"derived",
                    "Add the derived channels of <file> (the window's derived.ini lines) to --json as \"derived\"; "
                    "--limits lines may name them.",
                    "file"});
  parser.addOption({"archive",
                    "The archive <DB>: with FILEs or a live run, add their frames to it; without FILE, decode it.",
                    "DB"});
  parser.addOption({"from", "Decode the archive's frames received from <TIME> on (2026-12-13T01:02:03Z).", "TIME"});
  parser.addOption({"to", "Decode the archive's frames received up to <TIME> (2026-12-13T01:02:03Z).", "TIME"});
  parser.addOption({"passes", "Write the archive's pass list as CSV to standard output."});
  parser.addOption({"fetch-satnogs-db",
                    "Download the satellite's frames from the SatNOGS DB of conf.ini into the archive: those newer "
                    "than the newest fetched before, or from --from; up to --to."});
  parser.addOption({"describe",
                    "Write to standard output, from the decoder's own tables, the Kaitai Struct description of "
                    "the frames (kaitai) or the channel reference in Markdown (channels).",
                    "kaitai|channels"});
  parser.addPositionalArgument("FILE", "Capture files, read in this order.", "FILE...");
}

std::optional<QString> ReadOptions(const QCommandLineParser& parser, Options& options) {
  // --describe is checked first, so none of the other readers' rules apply to it.
  if (parser.isSet("describe")) return ReadDescribeOption(parser, options);
  // Reading the archive skips both the file reader and the live reader, so the capture kinds have
  // nothing to describe and are refused.
  if (ReadsArchive(parser)) {
    if (parser.isSet("kiss") || parser.isSet("text") || parser.isSet("satnogs"))
      return "--archive without FILE decodes the archive: give no --kiss, --text or --satnogs";
  } else if (auto error = IsLive(parser) ? ReadLiveOptions(parser, options) : ReadFileOptions(parser, options)) {
    return error;
  }
  // The archive options come before the output options, so the mode conflicts are reported first.
  if (auto error = ReadArchiveOptions(parser, options)) return error;
  return ReadOutputOptions(parser, options);
}

void PrintMessage(const std::string& message) {
  std::fprintf(stderr, "zabrel-decode: %s\n", WithoutControlBytes(message).c_str());
}

int UsageError(const QCommandLineParser& parser, const QString& message) {
  PrintMessage(message.toStdString());
  // The usage follows a blank line, in the local 8-bit encoding the terminal expects.
  std::fprintf(stderr, "\n%s", parser.helpText().toLocal8Bit().constData());
  return kExitUsage;
}

}  // namespace zk5
