// What zabrel-decode keeps, loses and says when its peers and its disk fail,
// measured by driving the real command against real peers on loopback ports:
//
//   scripts/reliability [--quick] [--trials N] [--seed S]
//
// Every frame sent carries a distinct number (bench/reliability/
// sequenced_frames.h), so what came out (the live recording, the JSON Lines,
// the SIDS server's requests, the InfluxDB points, an export) is compared
// with what was sent frame by frame. Each fault is one row of a markdown
// table on standard output: frames the program must keep, kept, lost,
// duplicated, and a note on what it said and its exit code. Progress goes to
// standard error. Full disks are small tmpfs mounts, made only as root.

#include <QtCore/qtestsupport_core.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <unordered_set>

#include "bench/reliability/decoder_run.h"
#include "bench/reliability/kiss_tnc.h"
#include "bench/reliability/sequenced_frames.h"
#include "input/kiss_writer.h"
#include "tools/peers/http_server.h"
#include "tools/peers/influx_server.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5::reliability {
namespace {

// Drives the decoder through a fixed list of faults and prints one markdown row for each, so that
// what each fault costs can be measured. Each row function takes its own folder from the
// Workspace, starts a KissTnc, a DecoderRun and, where the row needs them, a SidsServer, an
// InfluxDB server or a small tmpfs. It sends numbered frames, causes the fault, stops the run,
// reads the frame numbers back out of what the run wrote, and passes them to Count to get a Tally.
// main parses the settings, prints the header and calls the rows in a fixed order, and RowBase
// gives each row its own range of numbers. Most rows return without printing when the decoder
// never connects, and the disk rows print "not measured" when no tmpfs can be mounted.
constexpr int kConnectMs = 40'000;  // a reconnection may wait 1 + 2 + 4 ... s
constexpr int kDrainMs = 90'000;    // a post may wait 30 s, and 10 s for its answer

// The defaults are those of a full run. ParseSettings lowers five of them for --quick, and
// --trials and --seed each set one field.
struct Settings {
  bool quick = false;
  int kill_trials = 5;
  int sids_outage_s = 12;
  int influx_outage_s = 20;
  int flood_frames = 3'000'000;
  std::uint32_t seed = 1;
};

// One printed table row. Print reads the tally's promised, kept, lost, duplicated, extra and
// out_of_order counts.
struct Row {
  std::string fault;
  Tally tally;
  std::string note;
};

// A line of the program's output as the note quotes it: control bytes
// written as \xNN, no table bar, the harness's folders left out, at most 90
// characters.
std::string Quoted(const QByteArray& said) {
  // Removes the run's root folder and the row folder below it, so notes carry no pid. For example
  // "/tmp/zk5-reliability-42/influx/lines.txt" becomes "lines.txt".
  static const QRegularExpression kWorkspaceFolder(R"(/[^ ]*/zk5-reliability-\d+/[^/ ]+/)");
  const QByteArray text = QString::fromUtf8(said).replace(kWorkspaceFolder, "").toUtf8();
  std::string quoted;
  // The cut to 90 bytes comes before escaping, so the quoted text can run longer than 90
  // characters. The ellipsis is decided from the length of the whole text after the folders are
  // removed.
  for (const char c : text.left(90)) {
    const auto byte = static_cast<unsigned char>(c);
    // An escaped byte such as 0x1B becomes the four characters \x1B. A bar is escaped so it cannot
    // split a markdown table cell.
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += c == '|' ? std::string("\\|") : std::string(1, c);
    }
  }
  return "\"" + quoted + (text.size() > 90 ? "...\"" : "\"");
}

// One decimal place, so 1234 ms prints as "1.2 s".
std::string Seconds(qint64 ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
  return text;
}

void Print(const Row& row) {
  const Tally& t = row.tally;
  std::string note = row.note;
  // The extra and out-of-order counts are added to the note only when they are non-zero, so most
  // rows keep short notes.
  if (t.extra > 0) note += "; " + std::to_string(t.extra) + " records of frames never sent whole";
  if (t.out_of_order > 0) note += "; " + std::to_string(t.out_of_order) + " out of order";
  std::printf("| %s | %ld | %ld | %ld | %ld | %s |\n", row.fault.c_str(), t.promised, t.kept, t.lost, t.duplicated,
              note.c_str());
  // Flushed after each row, so the rows already measured are printed even if a later row hangs or
  // the harness dies.
  std::fflush(stdout);
}

void Progress(const std::string& text) { std::fprintf(stderr, "reliability: %s\n", text.c_str()); }

// A missing or unreadable file reads as empty. Every frame promised from it then counts as lost.
QByteArray ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Each row's files in a folder of their own under one folder for the run.
class Workspace {
 public:
  // The root is named after the harness's pid. It is made only when Folder is first called, and
  // the destructor removes it with everything the runs left inside.
  Workspace()
      : root_((std::filesystem::temp_directory_path() / ("zk5-reliability-" + std::to_string(::getpid()))).string()) {}
  ~Workspace() { std::filesystem::remove_all(root_); }
  std::string Folder(const std::string& name) const {
    const std::string folder = root_ + "/" + name;
    // create_directories does nothing when the folder already exists, so asking for the same name
    // twice is harmless.
    std::filesystem::create_directories(folder);
    return folder;
  }

 private:
  std::string root_;
};

// The frames numbered first.. of a row: rows and trials never share numbers.
Sequence RowBase(int row) { return static_cast<Sequence>(row) * 1'000'000 + 1; }

// A KISS capture of `count` numbered frames, each after a timestamp frame a
// second after the one before.
std::string WriteCapture(const std::string& path, Sequence first, int count) {
  // Each data frame follows a timestamp frame, and the timestamps step by 1000 ms. Record i
  // therefore carries the base time plus i seconds.
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    AppendKissTimestamp(1'797'000'000'000 + 1000LL * i, bytes);
    bytes += SequencedKissFrame(first + static_cast<Sequence>(i)).toStdString();
  }
  // Written in binary mode, so the KISS bytes reach the file unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Bytes below 0x20 other than line feeds and tabs, and DEL: what could steer a terminal.
long ControlBytes(const QByteArray& text) {
  // Line feeds and tabs are left out of the count because ordinary text holds them.
  return std::count_if(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
  });
}

// The codes -1 and -2 are the ones DecoderRun::Stop and WaitForExit give for a crash or kill and
// for a timeout.
std::string Exit(int code) {
  if (code == -1) return "killed";
  if (code == -2) return "did not end within a minute";
  return "exit code " + std::to_string(code);
}

// kill -9 at a random moment of a live run receiving 3,000 frames/s: the
// frames the TNC delivered more than a second before the kill against the
// recording and the JSON Lines.
void KillNine(const Settings& settings, const Workspace& workspace) {
  // Seeded from the settings, so the same seed gives the same kill moments on every run.
  std::mt19937 rng(settings.seed);
  // Each kill comes 1.5 to 3 s after sending starts with --quick, and 1.5 to 5 s after it
  // otherwise.
  std::uniform_int_distribution<int> moment_ms(1500, settings.quick ? 3000 : 5000);
  Tally recording;
  Tally json;
  long sent = 0;
  long worst_recording = 0;
  long worst_json = 0;
  for (int trial = 0; trial < settings.kill_trials; ++trial) {
    Progress("kill -9, trial " + std::to_string(trial + 1));
    const std::string folder = workspace.Folder("kill-" + std::to_string(trial));
    KissTnc tnc;
    DecoderRun run(ZABREL_DECODE, {"--kiss-tcp", tnc.Address(), "--record-to", Q(folder + "/recording.kss"), "--json",
                                   Q(folder + "/records.jsonl")});
    // A trial whose decoder never connects is skipped. It adds nothing to the totals, but it still
    // counts in the "N trials" of the row name.
    if (!tnc.WaitForClient(kConnectMs)) continue;
    const qint64 kill_at = NowMs() + moment_ms(rng);
    qint64 killed_at = 0;
    // The count of one million is never reached. At 3,000 frames/s a 5 s trial sends about 15,000
    // frames, and the stop callback then kills the run with SIGKILL and ends the sending.
    tnc.SendFrames(RowBase(10 + trial), 1'000'000, 3000, [&] {
      if (NowMs() < kill_at) return false;
      killed_at = NowMs();
      run.Stop(SIGKILL);
      return true;
    });
    // Only frames handed to the system more than 1 s before the kill are promised. A trial killed
    // at t = 4000 ms promises the frames sent before t = 3000 ms.
    const std::vector<Sequence> promised = tnc.SentSequences(killed_at - 1000);
    const Tally in_recording = Count(promised, tnc.SentSequences(), SequencesInRecording(folder + "/recording.kss"));
    const Tally in_json =
        Count(promised, tnc.SentSequences(), SequencesInJsonLines(ReadFile(folder + "/records.jsonl")));
    // Counts every frame handed over, the promised ones and those of the last second alike, for
    // the "of N frames sent" note.
    sent += static_cast<long>(tnc.Sent().size());
    // Per-trial maxima, so one bad trial is not hidden in the totals.
    worst_recording = std::max(worst_recording, in_recording.lost);
    worst_json = std::max(worst_json, in_json.lost);
    recording += in_recording;
    json += in_json;
  }
  const std::string trials = std::to_string(settings.kill_trials) + " trials";
  const std::string of_sent = " of " + std::to_string(sent) + " frames sent in all";
  Print({"kill -9 of a live run at 3,000 frames/s, " + trials + ": recording", recording,
         "frames sent more than 1 s before the kill" + of_sent + "; most lost in one trial " +
             std::to_string(worst_recording)});
  Print({"kill -9 of a live run at 3,000 frames/s, " + trials + ": JSON Lines", json,
         "frames sent more than 1 s before the kill" + of_sent + "; most lost in one trial " +
             std::to_string(worst_json)});
}

// The TNC restarts, each time after sending half a frame; the run goes on
// until SIGINT.
void TncRestarts(const Settings& settings, const Workspace& workspace) {
  Progress("TNC restarts");
  const int restarts = settings.quick ? 2 : 3;
  const std::string folder = workspace.Folder("restarts");
  KissTnc tnc;
  DecoderRun run(ZABREL_DECODE, {"--kiss-tcp", tnc.Address(), "--record-to", Q(folder + "/recording.kss"), "--json",
                                 Q(folder + "/records.jsonl")});
  // Restart numbers start at RowBase(2), which is 2,000,001.
  Sequence next = RowBase(2);
  qint64 longest_away_ms = 0;
  int reconnections = 0;
  bool connected = tnc.WaitForClient(kConnectMs);
  // Stops restarting once a reconnection fails. The rows are still printed, with fewer
  // reconnections noted.
  for (int restart = 0; connected && restart < restarts; ++restart) {
    // SendFrames returns how many frames it wrote, so next moves past them: 300 frames starting at
    // 2,000,001 leave next at 2,000,301.
    next += static_cast<Sequence>(tnc.SendFrames(next, 300, 1000));
    // next++ uses up the number of the cut frame. Only half of it is sent and it is never recorded
    // in Sent, so its number is never reused.
    const QByteArray cut = SequencedKissFrame(next++);
    tnc.SendBytes(cut.left(cut.size() / 2));
    tnc.GoAway();
    const qint64 gone_at = NowMs();
    // The TNC stays away for 1.5 s before it listens again on the same port.
    QTest::qWait(1500);
    tnc.Listen();
    connected = tnc.WaitForClient(kConnectMs);
    reconnections += connected ? 1 : 0;
    // Measured from GoAway to the new client, so the 1.5 s wait is included in the figure.
    longest_away_ms = std::max(longest_away_ms, NowMs() - gone_at);
  }
  if (connected) tnc.SendFrames(next, 300, 1000);
  // Gives the run time to write the last frames before SIGINT stops it.
  QTest::qWait(1500);
  const int exit_code = run.Stop();
  // Every frame sent whole is promised, since a restarting peer should cost none of them.
  const std::vector<Sequence> sent = tnc.SentSequences();
  const std::string note = std::to_string(restarts) + " restarts, each after half a frame (" +
                           std::to_string(reconnections) + " reconnections, the longest " + Seconds(longest_away_ms) +
                           " after the TNC went away); " + Exit(exit_code);
  Print({"TNC restarts, frames cut mid-frame: recording",
         Count(sent, sent, SequencesInRecording(folder + "/recording.kss")), note});
  Print({"TNC restarts, frames cut mid-frame: JSON Lines",
         Count(sent, sent, SequencesInJsonLines(ReadFile(folder + "/records.jsonl"))), note});
}

// A station forwarding to a SIDS server on a loopback port: its program and
// the data folder its queue lies in.
struct Station {
  QString program;
  QProcessEnvironment environment;
};

// The conf.ini points the station at the SidsServer's loopback port. XDG_DATA_HOME puts the
// station's data, its SIDS queue included, into data_folder, and QueuedOnDisk reads the queue from
// there.
Station MakeStation(const std::string& folder, quint16 sids_port, const std::string& data_folder) {
  const std::string conf_ini = "SIDS_URL = http://127.0.0.1:" + std::to_string(sids_port) +
                               "/api/telemetry/\nNORAD_ID = 99999\nCALLSIGN = DK0XY\nLONGITUDE = 8.95564E\n"
                               "LATITUDE = 49.73145N\n";
  QProcessEnvironment environment;
  environment.insert("XDG_DATA_HOME", Q(data_folder));
  return {ProgramWithConfIni(folder + "/bin", conf_ini), environment};
}

// The frames a SIDS server took (answered 2xx), in the order it took them,
// from every server that played it in turn.
class SidsServer {
 public:
  // The port is chosen once, so every HttpServer that later plays this server listens on the same
  // port the station was given.
  SidsServer() : port_(peers::FreeLoopbackPort()) {}

  quint16 Port() const { return port_; }
  // The first Answer makes the HttpServer, including after a GoAway. Later calls only replace its
  // script of answers.
  void Answer(std::deque<peers::HttpAnswer> script) {
    if (!server_) server_ = std::make_unique<peers::HttpServer>(script, port_);
    server_->SetScript(std::move(script));
  }
  // The frames the old server took are saved before it is destroyed, so Taken still counts them.
  void GoAway() {
    Take(*server_);
    server_.reset();
  }
  // Returns the frames taken by earlier servers followed by those taken by the current one, in
  // order, duplicates kept.
  std::vector<Sequence> Taken() const {
    std::vector<Sequence> taken = taken_;
    if (server_) {
      for (const Sequence s : TakenBy(*server_)) taken.push_back(s);
    }
    return taken;
  }
  // Waits until every one of the frames has been taken; false when some
  // were not within kDrainMs.
  bool WaitForAll(const std::vector<Sequence>& frames) {
    // The set is rebuilt on every poll, because the current server may have taken more frames
    // since the last one.
    return QTest::qWaitFor(
        [&] {
          const std::vector<Sequence> taken = Taken();
          const std::unordered_set<Sequence> set(taken.begin(), taken.end());
          return std::all_of(frames.begin(), frames.end(), [&](Sequence s) { return set.contains(s); });
        },
        kDrainMs);
  }

 private:
  static std::vector<Sequence> TakenBy(const peers::HttpServer& server) {
    std::vector<QByteArray> bodies;
    for (const peers::HttpRequest& request : server.Requests()) {
      // Only bodies answered 2xx count as taken. A 500 or a request never answered takes no frame.
      if (request.answered_status / 100 == 2) bodies.push_back(request.body);
    }
    return SequencesInSidsBodies(bodies);
  }
  void Take(const peers::HttpServer& server) {
    for (const Sequence s : TakenBy(server)) taken_.push_back(s);
  }

  quint16 port_;
  std::unique_ptr<peers::HttpServer> server_;
  std::vector<Sequence> taken_;
};

enum class SidsOutage { kRefusing, kHanging, kAway };

// A forwarding run whose server fails for a while and comes back.
void SidsOutageRow(const Settings& settings, const Workspace& workspace, SidsOutage outage) {
  // Indexed by the enum's value, so this order must follow kRefusing, kHanging, kAway.
  const char* names[] = {"answers 500", "hangs (takes the request, never answers)", "goes away (port closed)"};
  const std::string what = names[static_cast<int>(outage)];
  Progress("SIDS server " + what);
  const std::string folder = workspace.Folder("sids-" + std::to_string(static_cast<int>(outage)));
  SidsServer sids;
  sids.Answer({{201}});
  const Station station = MakeStation(folder, sids.Port(), folder + "/data");
  KissTnc tnc;
  DecoderRun run(station.program, {"--kiss-tcp", tnc.Address(), "--forward"}, station.environment);
  if (!tnc.WaitForClient(kConnectMs)) return;
  Sequence next = RowBase(3 + static_cast<int>(outage));
  // 20 frames at 10 frames/s, about 2 s of normal forwarding before the outage starts.
  next += static_cast<Sequence>(tnc.SendFrames(next, 20, 10));
  const qint64 outage_at = NowMs();
  if (outage == SidsOutage::kRefusing) sids.Answer({{500}});
  // The hold-back of 3,600,000 ms, one hour, outlasts the whole row, which is what makes the
  // server hang.
  if (outage == SidsOutage::kHanging) sids.Answer({{201, 3'600'000}});
  if (outage == SidsOutage::kAway) sids.GoAway();
  // The outage lasts as long as its frames take to send: 12 s at 10 frames/s is 120 frames.
  next += static_cast<Sequence>(tnc.SendFrames(next, settings.sids_outage_s * 10, 10));
  // The server is back with 201 answers. After kAway this makes a new server on the same port.
  sids.Answer({{201}});
  const qint64 back_at = NowMs();
  tnc.SendFrames(next, 20, 10);
  const std::vector<Sequence> sent = tnc.SentSequences();
  // Every sent frame is promised, since the outage should delay frames but lose none.
  const bool all_taken = sids.WaitForAll(sent);
  const qint64 all_taken_after = NowMs() - back_at;
  const int exit_code = run.Stop();
  // Only lines from the start of the outage on are considered, so lines written while the server
  // was still fine are not taken as the failure report.
  const DecoderRun::ErrLine* said = run.ErrLineWith("forwarding:", outage_at);
  std::string note = std::to_string(settings.sids_outage_s) + " s; ";
  note += said ? "first failure said " + Seconds(said->at_ms - outage_at) + " after it began: " + Quoted(said->text)
               : "no failure said";
  note += "; " + std::to_string(run.ErrLinesWith("forwarding:")) + " forwarding lines; " +
          (all_taken ? "all taken " : "not all taken ") + Seconds(all_taken_after) + " after the server was back; " +
          Exit(exit_code);
  Print({"SIDS server " + what, Count(sent, sent, sids.Taken()), note});
}

// kill -9 of a forwarding run while its server is away; a new run sends the
// queue once the server is back.
void SidsKillRow(const Workspace& workspace) {
  Progress("SIDS: kill -9 with frames queued");
  const std::string folder = workspace.Folder("sids-kill");
  SidsServer sids;
  const Station station = MakeStation(folder, sids.Port(), folder + "/data");
  KissTnc tnc;
  // Held by a unique_ptr, so the killed run can be destroyed before the next run starts. No Answer
  // has been called yet, so the server's port is closed the whole time.
  auto first_run = std::make_unique<DecoderRun>(station.program, QStringList{"--kiss-tcp", tnc.Address(), "--forward"},
                                                station.environment);
  if (!tnc.WaitForClient(kConnectMs)) return;
  qint64 killed_at = 0;
  const qint64 kill_at = NowMs() + 5000;
  // 100 frames/s for about 5 s, roughly 500 frames, before the SIGKILL.
  tnc.SendFrames(RowBase(7), 1000, 100, [&] {
    if (NowMs() < kill_at) return false;
    killed_at = NowMs();
    first_run->Stop(SIGKILL);
    return true;
  });
  first_run.reset();
  // Frames sent in the last second before the kill are not promised, since they may not have
  // reached the queue.
  const std::vector<Sequence> promised = tnc.SentSequences(killed_at - 1000);
  sids.Answer({{201}});
  const qint64 back_at = NowMs();
  // The new run gets the same station, so it uses the same data folder and queue as the killed
  // one. No frames are sent to it; it has only the queue to forward.
  DecoderRun next_run(station.program, {"--kiss-tcp", tnc.Address(), "--forward"}, station.environment);
  const bool all_taken = sids.WaitForAll(promised);
  const qint64 taken_after = NowMs() - back_at;
  const int exit_code = next_run.Stop();
  Print({"SIDS: kill -9 of the forwarding run (server away), the next run sends the queue",
         Count(promised, tnc.SentSequences(), sids.Taken()),
         "frames sent more than 1 s before the kill, of " + std::to_string(tnc.Sent().size()) +
             " sent at 100 frames/s; " + (all_taken ? "all taken " : "not all taken ") + Seconds(taken_after) +
             " after the next run began; next run " + Exit(exit_code)});
}

// A live run posting to a real influxd that is stopped for a while and
// started again.
void InfluxOutage(const Settings& settings, const Workspace& workspace) {
  const std::string fault = "InfluxDB stopped for " + std::to_string(settings.influx_outage_s) + " s, then started";
  Progress(fault);
  const std::string folder = workspace.Folder("influx");
  peers::InfluxServer influx(folder + "/influxdb");
  // Without influxd the row is printed with an empty tally and a note saying why.
  if (!influx.Start()) {
    Print({fault, {}, "not measured: influxd did not start (scripts/setup --tests installs it)"});
    return;
  }
  // The database is created before the run starts posting to it.
  influx.Query("", "CREATE DATABASE zabrelk5");
  KissTnc tnc;
  DecoderRun run(ZABREL_DECODE, {"--kiss-tcp", tnc.Address(), "--influx-url", influx.Url()});
  if (!tnc.WaitForClient(kConnectMs)) return;
  Sequence next = RowBase(8);
  next += static_cast<Sequence>(tnc.SendFrames(next, 50, 10));
  influx.Stop();
  const qint64 stopped_at = NowMs();
  // influx_outage_s seconds of frames at 10 frames/s: 20 s is 200 frames.
  next += static_cast<Sequence>(tnc.SendFrames(next, settings.influx_outage_s * 10, 10));
  influx.Start();
  const qint64 started_at = NowMs();
  tnc.SendFrames(next, 50, 10);
  // Gives the run 2 s after the last frame to post its points.
  QTest::qWait(2000);
  const int exit_code = run.Stop(SIGINT, 60'000);
  std::vector<Sequence> stored;
  const auto rows = peers::InfluxServer::RowsOf(
      influx.Query("zabrelk5", "SELECT \"bootcounter attempt\",\"packet counter\" FROM zabrelk5").results);
  // The frame number is rebuilt from two fields: the attempt goes in the high bits shifted by 16,
  // and the packet counter in the low 16 bits. Attempt 3 and counter 7 give 3 << 16 | 7 = 196,615.
  for (const QJsonObject& row : rows) {
    stored.push_back(static_cast<Sequence>(row["bootcounter attempt"].toDouble()) << 16 |
                     static_cast<Sequence>(row["packet counter"].toDouble()));
  }
  const std::vector<Sequence> sent = tnc.SentSequences();
  // Both searches take the first line naming InfluxDB from their moment on. If no line came
  // between the stop and the start, both can find the same line.
  const DecoderRun::ErrLine* failure = run.ErrLineWith("InfluxDB", stopped_at);
  const DecoderRun::ErrLine* recovery = run.ErrLineWith("InfluxDB", started_at);
  std::string note = "10 frames/s; ";
  note += failure ? "failure said " + Seconds(failure->at_ms - stopped_at) + " after the stop: " + Quoted(failure->text)
                  : "no failure said";
  note +=
      recovery ? "; then " + Seconds(recovery->at_ms - started_at) + " after the start: " + Quoted(recovery->text) : "";
  Print({fault, Count(sent, sent, stored), note + "; " + Exit(exit_code)});
}

// When the first frame sent that did not come out was sent; 0 when all came out.
qint64 FirstMissingSentAt(const KissTnc& tnc, const std::vector<Sequence>& came_out) {
  const std::unordered_set<Sequence> out(came_out.begin(), came_out.end());
  for (const KissTnc::SentFrame& frame : tnc.Sent()) {
    if (!out.contains(frame.sequence)) return frame.sent_ms;
  }
  return 0;
}

// Frames in the SIDS queue's file of frames.
long QueuedOnDisk(const std::string& data_folder) {
  // The queue's file holds one frame per line, so the count of line feeds is the count of frames.
  return ReadFile(data_folder + "/zabrel-k5/sids-queue/frames").count('\n');
}

// A live run whose recording or JSON Lines lie on a disk that fills up and
// then has room again.
void FullDiskLive(const Workspace& workspace, bool recording_on_disk) {
  const std::string fault =
      std::string("full disk, then room again: live ") + (recording_on_disk ? "recording" : "JSON Lines");
  Progress(fault);
  const std::string folder = workspace.Folder(recording_on_disk ? "full-recording" : "full-json");
  // Room enough, once the filler goes, for every frame: some 3 MB of JSON
  // Lines, far less of recording.
  peers::SmallTmpfs disk(folder + "/disk", (recording_on_disk ? 256 : 8192) * 1024);
  if (!disk.Mounted()) {
    Print({fault, {}, "not measured: no tmpfs could be mounted (needs root)"});
    return;
  }
  // Leaves 48 KiB free, as the note says, so the output fills the disk early in the row.
  disk.Fill(48 * 1024);
  // Only one of the two outputs lies on the small disk. The other goes to the row's own folder and
  // is not counted here.
  const std::string recording = recording_on_disk ? disk.PathOf("recording.kss") : folder + "/recording.kss";
  const std::string json = recording_on_disk ? folder + "/records.jsonl" : disk.PathOf("records.jsonl");
  KissTnc tnc;
  DecoderRun run(ZABREL_DECODE, {"--kiss-tcp", tnc.Address(), "--record-to", Q(recording), "--json", Q(json)});
  if (!tnc.WaitForClient(kConnectMs)) return;
  const qint64 first_sent_at = NowMs();
  Sequence next = RowBase(recording_on_disk ? 20 : 21);
  // 800 frames at 200 frames/s, about 4 s of writing against a full disk.
  next += static_cast<Sequence>(tnc.SendFrames(next, 800, 200));
  disk.Free();
  // Frames numbered from here on were sent after room came back. kept_after_room counts these.
  const Sequence first_after_room = next;
  tnc.SendFrames(next, 400, 200);
  QTest::qWait(1000);
  // Checked before SIGINT, to tell a run that stopped by itself on the full disk from one that
  // kept going.
  const bool running_before_stop = run.IsRunning();
  const int exit_code = run.Stop();
  const std::vector<Sequence> sent = tnc.SentSequences();
  const std::vector<Sequence> came_out =
      recording_on_disk ? SequencesInRecording(recording) : SequencesInJsonLines(ReadFile(json));
  // Counts what came out at or past first_after_room, duplicates included, so the count can go
  // above 400.
  const long kept_after_room =
      std::count_if(came_out.begin(), came_out.end(), [&](Sequence s) { return s >= first_after_room; });
  const std::string name = recording_on_disk ? "recording.kss" : "records.jsonl";
  const qint64 first_lost_at = FirstMissingSentAt(tnc, came_out);
  // The first line naming the output file since sending started. Lines holding "Recording to" are
  // skipped.
  const DecoderRun::ErrLine* said = run.ErrLineWith(QByteArray::fromStdString(name), first_sent_at, "Recording to");
  std::string note = "48 KiB free, 200 frames/s; ";
  if (!said) {
    note += "never said";
  } else {
    // When nothing was lost, first_lost_at is 0 and the note gives no delay, only what was said.
    note += first_lost_at ? "said " + Seconds(said->at_ms - first_lost_at) + " after the first frame that did not fit: "
                          : "said: ";
    note += Quoted(said->text);
  }
  note += "; " + std::to_string(kept_after_room) + " of the 400 frames sent once room was back kept; " +
          (running_before_stop ? "ran on until SIGINT, " : "ended by itself, ") + Exit(exit_code);
  Print({fault, Count(sent, sent, came_out), note});
}

// A forwarding run whose queue lies on a disk that fills up while the server
// is away; then room and the server come back.
void FullDiskQueue(const Workspace& workspace) {
  const std::string fault = "full disk, then room again: SIDS queue (server away meanwhile)";
  Progress(fault);
  const std::string folder = workspace.Folder("full-queue");
  // The small disk is the station's data folder itself, so the queue is what fills it.
  peers::SmallTmpfs disk(folder + "/data", 256 * 1024);
  if (!disk.Mounted()) {
    Print({fault, {}, "not measured: no tmpfs could be mounted (needs root)"});
    return;
  }
  disk.Fill(32 * 1024);
  SidsServer sids;
  const Station station = MakeStation(folder, sids.Port(), disk.PathOf(""));
  KissTnc tnc;
  DecoderRun run(station.program, {"--kiss-tcp", tnc.Address(), "--forward"}, station.environment);
  if (!tnc.WaitForClient(kConnectMs)) return;
  const qint64 first_sent_at = NowMs();
  Sequence next = RowBase(22);
  // No Answer has been called, so the server is away while 300 frames at 50 frames/s, about 6 s of
  // them, arrive.
  next += static_cast<Sequence>(tnc.SendFrames(next, 300, 50));
  // A 0.5 s pause, so the queue's file holds all it will before it is counted.
  QTest::qWait(500);
  const long on_disk_while_full = QueuedOnDisk(disk.PathOf(""));
  disk.Free();
  sids.Answer({{201}});
  tnc.SendFrames(next, 50, 50);
  const std::vector<Sequence> sent = tnc.SentSequences();
  // The result is not used. Frames not taken show up as lost in the tally.
  sids.WaitForAll(sent);
  const int exit_code = run.Stop();
  const DecoderRun::ErrLine* said = run.ErrLineWith("not stored", first_sent_at);
  std::string note = "32 KiB free, 50 frames/s; " + std::to_string(on_disk_while_full) +
                     " of the 300 frames sent while it was full were in the queue's file, the rest waiting in memory; ";
  note += said ? "said " + Seconds(said->at_ms - first_sent_at) + " after the first frame: " + Quoted(said->text)
               : "nothing said of the queue";
  Print({fault, Count(sent, sent, sids.Taken()), note + "; " + Exit(exit_code)});
}

// A file run whose CSV table and JSON Lines do not fit on the disk, where
// earlier files of the same names lie.
void FullDiskExports(const Workspace& workspace) {
  const std::string fault = "full disk: CSV table and JSON Lines of a file run";
  Progress(fault);
  const std::string folder = workspace.Folder("full-exports");
  // 64 KiB is too small for the CSV and JSON Lines of 2,000 records.
  peers::SmallTmpfs disk(folder + "/disk", 64 * 1024);
  if (!disk.Mounted()) {
    Print({fault, {}, "not measured: no tmpfs could be mounted (needs root)"});
    return;
  }
  constexpr int kRecords = 2000;
  const std::string capture = WriteCapture(folder + "/capture.kss", RowBase(23), kRecords);
  const QByteArray earlier = "an earlier file\n";
  // The earlier contents are put in place to show whether a failed export replaced or damaged
  // them.
  for (const char* name : {"table.csv", "records.jsonl"}) std::ofstream(disk.PathOf(name)) << earlier.toStdString();
  DecoderRun run(ZABREL_DECODE, {"--kiss", "--csv", Q(disk.PathOf("table.csv")), "--json",
                                 Q(disk.PathOf("records.jsonl")), Q(capture)});
  // A file run ends by itself. WaitForExit gives -2 if it takes over a minute.
  const int exit_code = run.WaitForExit();
  std::vector<Sequence> sent;
  for (int i = 0; i < kRecords; ++i) sent.push_back(RowBase(23) + static_cast<Sequence>(i));
  // The earlier files count as whole only if both still hold exactly the earlier text.
  const bool earlier_kept =
      ReadFile(disk.PathOf("table.csv")) == earlier && ReadFile(disk.PathOf("records.jsonl")) == earlier;
  const QByteArray first_line = run.Err().split('\n').front();
  Print({fault, Count(sent, sent, SequencesInJsonLines(ReadFile(disk.PathOf("records.jsonl")))),
         "64 KiB disk; said " + Quoted(first_line) + "; earlier files " + (earlier_kept ? "whole" : "damaged") + "; " +
             Exit(exit_code)});
}

// What a hostile file run wrote: its records kept, and what reached the terminal.
std::string TerminalNote(const DecoderRun& run, int exit_code) {
  // Counts the bytes on each stream, and among them the control bytes that could reach a terminal.
  return "standard error " + std::to_string(run.Err().size()) + " bytes, " + std::to_string(ControlBytes(run.Err())) +
         " control bytes; standard output " + std::to_string(run.Out().size()) + " bytes, " +
         std::to_string(ControlBytes(run.Out())) + " control bytes; " + Exit(exit_code);
}

std::vector<Sequence> Numbers(Sequence first, int count) {
  std::vector<Sequence> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(first + static_cast<Sequence>(i));
  return numbers;
}

// limits.ini lines holding terminal escapes, and a line of 1 MB.
void HostileLimits(const Workspace& workspace) {
  const std::string fault = "hostile limits.ini: escape sequences and a 1 MB line";
  Progress(fault);
  const std::string folder = workspace.Folder("hostile-limits");
  const std::string capture = WriteCapture(folder + "/capture.kss", RowBase(24), 200);
  std::string long_line = "OBC temp = red_high ";
  // Every hundredth step appends the escape string and every other step a '9'. The loop stops once
  // the line is at least 1,000,000 bytes.
  for (int i = 0; long_line.size() < 1'000'000; ++i) long_line += i % 100 == 0 ? "\x1b[2J" : "9";
  std::ofstream(folder + "/limits.ini", std::ios::binary) << "bus sys voltage\x1b]0;owned\x07 = red_low 3.0\n"
                                                          << "\x1b[31mOBC temp = yellow_high 45\r\n"
                                                          << long_line << "\n";
  // "--json -" sends the JSON Lines to standard output, so the records are counted from Out.
  DecoderRun run(ZABREL_DECODE, {"--kiss", "--limits", Q(folder + "/limits.ini"), "--json", "-", Q(capture)});
  const int exit_code = run.WaitForExit();
  const std::vector<Sequence> sent = Numbers(RowBase(24), 200);
  Print({fault, Count(sent, sent, SequencesInJsonLines(run.Out())),
         "JSON Lines to standard output; " + TerminalNote(run, exit_code)});
}

// conf.ini's STATION holding terminal escapes, or 1 MB.
void HostileStation(const Workspace& workspace, bool long_station) {
  const std::string fault =
      std::string("hostile conf.ini STATION: ") + (long_station ? "a 1 MB value" : "escape sequences");
  Progress(fault);
  const std::string folder = workspace.Folder(long_station ? "hostile-station-long" : "hostile-station");
  const std::string capture = WriteCapture(folder + "/capture.kss", RowBase(25), 200);
  // Either a value of 1,000,000 'S' characters or a short value with control bytes in it.
  const std::string station = long_station ? std::string(1'000'000, 'S')
                                           : std::string(
                                                 "DK0XY\x1b[2J\x1b]0;owned\x07\r\x9b"
                                                 "31m");
  const QString program = ProgramWithConfIni(folder + "/bin", "STATION = " + station + "\n");
  DecoderRun run(program, {"--kiss", "--influx", Q(folder + "/lines.txt"), Q(capture)});
  const int exit_code = run.WaitForExit();
  const QByteArray lines = ReadFile(folder + "/lines.txt");
  const long written = lines.count('\n');
  // The lines file carries no frame numbers, so the tally comes from its line count, capped at 200
  // with lost never below 0. For example 150 lines give 150 kept and 50 lost, and 230 lines give
  // 200 kept and 0 lost.
  Tally tally{.promised = 200, .kept = std::min<long>(written, 200), .lost = std::max<long>(0, 200 - written)};
  Print({fault, tally,
         "InfluxDB lines to a file (" + std::to_string(lines.size()) + " bytes); said " +
             Quoted(run.Err().split('\n').front()) + "; " + TerminalNote(run, exit_code)});
}

// A flood of empty KISS frames, then frames; and frames cut short by a FEND
// between whole ones.
void HostileStream(const Settings& settings, const Workspace& workspace, bool flood) {
  const std::string fault = flood ? "flood of " + QString::number(settings.flood_frames).toStdString() +
                                        " empty KISS frames (C0 00 C0), then frames"
                                  : "frames cut mid-way by a FEND, each before a whole frame";
  Progress(fault);
  const std::string folder = workspace.Folder(flood ? "hostile-flood" : "hostile-cut");
  KissTnc tnc;
  DecoderRun run(ZABREL_DECODE, {"--kiss-tcp", tnc.Address(), "--record-to", Q(folder + "/recording.kss"), "--json",
                                 Q(folder + "/records.jsonl")});
  if (!tnc.WaitForClient(kConnectMs)) return;
  const Sequence first = RowBase(flood ? 26 : 27);
  if (flood) {
    const QByteArray empty("\xC0\x00\xC0", 3);
    // Sent in chunks of 100,000 empty frames, so 3,000,000 makes 30 chunks. A count that is not a
    // multiple of 100,000 is rounded up to a whole chunk.
    for (int sent = 0; sent < settings.flood_frames; sent += 100'000) tnc.SendBytes(empty.repeated(100'000));
    tnc.SendFrames(first, 200, 1000);
  } else {
    for (int i = 0; i < 200; ++i) {
      // The cut frames are numbered from first + 1,000, away from the whole frames' numbers first
      // to first + 199. Cut frames are never recorded in Sent, so any record of one counts as
      // extra.
      const QByteArray cut = SequencedKissFrame(first + 1'000 + static_cast<Sequence>(i));
      tnc.SendBytes(cut.left(cut.size() / 2) + '\xC0');
      // One whole frame is sent after each cut one, and only the whole frames are recorded in
      // Sent.
      tnc.SendFrames(first + static_cast<Sequence>(i), 1, 1000);
    }
  }
  QTest::qWait(2000);
  // Read before Stop, while the process still has its /proc entry. A value of -1 means VmHWM could
  // not be read.
  const long peak_kib = run.PeakRssKiB();
  const int exit_code = run.Stop();
  const std::vector<Sequence> sent = tnc.SentSequences();
  const auto recording_bytes = std::filesystem::file_size(folder + "/recording.kss");
  const Tally json = Count(sent, sent, SequencesInJsonLines(ReadFile(folder + "/records.jsonl")));
  Print({fault + ": recording", Count(sent, sent, SequencesInRecording(folder + "/recording.kss")),
         "recording " + std::to_string(recording_bytes / 1024) + " KiB; peak memory " + std::to_string(peak_kib) +
             " KiB; JSON Lines kept " + std::to_string(json.kept) + ", duplicated " + std::to_string(json.duplicated) +
             "; standard error " + std::to_string(run.Err().size()) + " bytes; " + Exit(exit_code)});
}

std::string MachineText() {
  utsname names{};
  ::uname(&names);
  std::string cpu;
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) {
      // Takes the text after "model name" and its colon and space. It stays empty if /proc/cpuinfo
      // has no such line.
      cpu = line.substr(line.find(':') + 2);
      break;
    }
  }
  return cpu + ", " + std::to_string(std::thread::hardware_concurrency()) + " cores, Linux " + names.release;
}

void PrintHeader(const Settings& settings) {
  std::printf("Measured %s UTC on %s (%s run%s).\n\n",
              QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm").toStdString().c_str(), MachineText().c_str(),
              settings.quick ? "a --quick" : "a default", settings.seed != 1 ? ", another seed" : "");
  std::printf("| fault | frames to keep | kept | lost | duplicated | note |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  std::fflush(stdout);
}

// Starts at 1 to skip the program name, and ignores arguments it does not know. Order matters:
// "--trials 9 --quick" ends with 2 trials. A non-number after --trials gives 0 through toInt, and
// then no trials run.
Settings ParseSettings(const QStringList& arguments) {
  Settings settings;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--quick") {
      settings.quick = true;
      settings.kill_trials = 2;
      settings.sids_outage_s = 4;
      settings.influx_outage_s = 8;
      settings.flood_frames = 1'000'000;
    } else if (arguments[i] == "--trials" && i + 1 < arguments.size()) {
      settings.kill_trials = arguments[++i].toInt();
    } else if (arguments[i] == "--seed" && i + 1 < arguments.size()) {
      settings.seed = arguments[++i].toUInt();
    }
  }
  return settings;
}

}  // namespace
}  // namespace zk5::reliability

// The rows run one after another in this fixed order and print as they finish. The Workspace
// removes every row's folder when main returns.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  using namespace zk5::reliability;
  const Settings settings = ParseSettings(QCoreApplication::arguments());
  const Workspace workspace;
  PrintHeader(settings);
  KillNine(settings, workspace);
  TncRestarts(settings, workspace);
  for (const SidsOutage outage : {SidsOutage::kRefusing, SidsOutage::kHanging, SidsOutage::kAway}) {
    SidsOutageRow(settings, workspace, outage);
  }
  SidsKillRow(workspace);
  InfluxOutage(settings, workspace);
  FullDiskLive(workspace, true);
  FullDiskLive(workspace, false);
  FullDiskQueue(workspace);
  FullDiskExports(workspace);
  HostileLimits(workspace);
  HostileStation(workspace, false);
  HostileStation(workspace, true);
  HostileStream(settings, workspace, true);
  HostileStream(settings, workspace, false);
  return 0;
}
