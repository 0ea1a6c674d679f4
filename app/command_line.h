#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/telemetry_session.h"
#include "input/tnc_link.h"

namespace zk5 {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What zabrel-decode was asked to do: decode capture FILEs, or decode live
// from a TNC (when `tnc` is set); with an archive, add the FILEs to it (or
// the live run's frames), or decode it when no FILE is given; or describe
// the frames (when `describe` is set).
struct Options {
  std::string describe;  // "kaitai" or "channels"; empty: decode
  CaptureKind kind = CaptureKind::kKiss;
  std::vector<std::string> files;

  std::string archive_path;             // empty: no archive
  std::optional<std::int64_t> from_ms;  // the archive's frames from and to these times (both included)
  std::optional<std::int64_t> to_ms;
  bool passes = false;            // the archive's pass list instead of its records
  bool fetch_satnogs_db = false;  // fill the archive from the SatNOGS DB instead

  std::optional<TncAddress> tnc;
  std::string record_path;               // empty: no live recording
  std::optional<long long> duration_ms;  // nullopt: until SIGINT or SIGTERM
  long long idle_flush_ms = 5000;

  std::string json_path;  // each output: empty when not asked for
  std::string csv_path;
  std::string csv_times_path;  // the CSV table with a first column of reception times
  std::string tlm_path;
  int tlm_record = 0;

  std::string influx_path;  // InfluxDB line protocol; empty when not asked for
  QUrl influx_url;          // the InfluxDB server the lines are posted to; empty: none
  QString influx_db = "zabrelk5";
  std::string mqtt_url;      // the MQTT broker records and frames are published to; empty: none
  bool forward = false;      // live: forward every frame to the SIDS server of conf.ini
  std::string limits_path;   // empty: no limits checked
  std::string alarms_path;   // the alarm log of --limits; empty: none
  bool iv_figures = false;   // the solar-cell figures in --json
  std::string derived_path;  // derived channels in --json; empty: none
};

// The options, their help texts and the description --help shows.
void DescribeOptions(QCommandLineParser& parser);

// The options as the user gave them, or the usage error they hold.
std::optional<QString> ReadOptions(const QCommandLineParser& parser, Options& options);

// "zabrel-decode: <message>" on standard error, where every message of the
// command goes (errors, warnings and the run's notes alike; standard output
// carries only data). Its control bytes are written as \xHH (a name or a line
// quoted from a file cannot act on the terminal).
void PrintMessage(const std::string& message);

// Says what is wrong, then the usage; returns the usage error's exit code.
int UsageError(const QCommandLineParser& parser, const QString& message);

}  // namespace zk5
