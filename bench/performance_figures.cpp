// The performance figures of the decoder, measured in one run and printed as
// ratios against their goals (the window runs offscreen):
//
//   scripts/bench        (or build/bench/performance_figures)
//
// - decode: decoding captures of 10,000 and 100,000 frames, hex text and KISS,
//   against reading the same file into memory, against the least any reader
//   must do (reading it and finding every line end or FEND), and with the
//   time that storing as many empty records takes on its own;
// - window-load: a whole window load of a 10,000-frame KISS capture, to the fully
//   refreshed window, against zabrel-decode --json /dev/null on the same file;
// - load-gaps: the longest gap between two event passes while a capture of 100,000
//   records (200,000 frames) loads;
// - batch: a batch of 1,000 files of 10 records against one file of 10,000 records,
//   and against a batch of 10,000 such files;
// - window-memory: the peak memory of a window holding 100,000 records, against
//   1.5 times what its record store holds;
// - navigation: one navigation step (values and IV plot) and one channel selection
//   (highlight and chart, drawn) at 100,000 records, against a 60 Hz frame;
// - window-csv: the window writing the CSV table of 1,000,000 records: the longest gap
//   between event passes, and its time against the same table written without
//   event passes in this process (as zabrel-decode writes it) and against
//   zabrel-decode's own export (its run with --csv less its run that loads the
//   same file and writes only a one-record report).
// - command-csv: what a user pays for a CSV table: zabrel-decode --kiss --csv on
//   captures of 100,000 and 1,000,000 records, each run a fresh process,
//   from the file to the written table, side by side with the same command
//   loading the file and writing only a one-record report (the load alone),
//   and the peak memory of each per record. Given the path of another
//   zabrel-decode (an earlier build), the same figures for it, measured in
//   turn with this build's.
//
// - live: the frames per second the live path decodes: a loopback TCP peer in
//   this program sends a capture as fast as the socket takes it to a TncLink
//   feeding LiveDecoding (with and without the live recording), side by side
//   with the KISS file reader on the same capture.
//
// - chart-zoom: one zoom step (a wheel notch at the middle of the chart, all records
//   or nearly all in view) and one pan step (the Right key on the focused
//   chart, half the records in view) of the history chart at 100,000 and
//   1,000,000 records, each with the y axis following, the statistics of the
//   visible records and the drawing, against a 60 Hz frame.
//
// - chart-windows: at 100,000 and 1,000,000 records in windows of 1200 x 600
//   pixels, one zoom step (a wheel notch at the middle, in and out by turns)
//   of a chart window charting two channels (beside the main chart's on the
//   same records), and of the X-Y plot of one
//   channel against another with every point or nearly every point in view,
//   each with its drawing, against a 60 Hz frame; and the X-Y plot's fill
//   (the points of both channels, their order and colours) when it opens
//   or records arrive.
//
// - window-million: load-gaps, navigation and window-memory at 1,000,000 records.
//
// - analysis-channels: one selection of a plain channel, of a solar-cell
//   figure and of derived channels (derived.ini beside conf.ini: bus power
//   from two channels, and ZpXp share from four figures) at 1,000,000
//   records, side by side in one window, each a first selection (highlight,
//   the column computed, chart fill and its drawing), against a 60 Hz frame;
//   and the peak memory of a window that has charted those channels, against
//   the window-memory goal.
//
// - file-forward: the longest gap between event passes while the window
//   forwards the 10,000 frames of a timestamped KISS capture (Live > Forward
//   Frames of This File) to a SIDS server on a loopback port, from the menu
//   command until the server has taken the last frame; the queue on disk
//   syncs its writes as always.
//
// - archive: zabrel-decode --archive filling a new archive from one timestamped KISS
//   capture of 1,000,000 records (2,000,000 frames) and decoding the whole
//   archive into a store (writing only a one-record report), each a fresh
//   process, beside the load alone of the same capture file; a fresh window
//   reading the whole mission and drawing it, beside one loading the capture
//   and an empty one; the archive's size per frame, and the size of an
//   archive of 5,000,000 records filled the same way.
//
// - alarm-log: the window's alarm log over 1,000,000 records with yellow and red
//   limits and persist 3 on every channel whose values spread (bounds at the
//   70th and 90th percentile of its first 10,000 values): the records decided
//   at once, without event passes, and the longest gap between event passes
//   while the window loads them with that limits.ini, which decides them in
//   slices within the load, against the same load without limits.
//
// `performance_figures --chart` measures chart-zoom alone, `--chart-windows` chart-windows alone, `--csv` window-csv
// alone, `--live` live alone, `--window` window-million alone, `--analysis` analysis-channels alone, `--forward`
// file-forward alone, `--command-csv [ZABREL_DECODE]` command-csv alone (and for another zabrel-decode), `--archive`
// archive alone, `--alarms` alarm-log alone.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <qcustomplot.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/iv_figures.h"
#include "export/csv_table.h"
#include "export/number_format.h"
#include "export/sids_report.h"
#include "input/configuration_file.h"
#include "input/live_decoding.h"
#include "input/telemetry_session.h"
#include "input/tnc_link.h"
#include "settings/conf_ini_path.h"
#include "settings/forwarding_settings.h"
#include "tools/capture_generator.h"
#include "ui/alarm_history.h"
#include "ui/chart_window.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"
#include "ui/xy_plot_window.h"

namespace zk5 {
namespace {

constexpr double kFrameMs = 1000.0 / 60;
// 2026-12-13 00:00:00 UTC, in milliseconds since 1970: when timed bench records begin.
constexpr std::int64_t kFirstBenchTime = 1'797'120'000'000;

std::string WriteCapture(int frames, CaptureKind kind = CaptureKind::kKiss) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zk5-bench-" + std::to_string(frames) + (kind == CaptureKind::kKiss ? ".kss" : ".txt")))
                               .string();
  std::ofstream(path, std::ios::binary) << GenerateCapture({.kind = kind,
                                                            .housekeeping_frames = frames / 2,
                                                            .experiments_per_housekeeping = 1,
                                                            .seed = 42})
                                               .file_bytes;
  return path;
}

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void LoadAndDraw(MainWindow& window, const std::string& path) {
  window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
  window.LoadCaptureFiles(CaptureKind::kKiss);
  window.findChild<QCustomPlot*>()->replot();
  QCoreApplication::processEvents();
}

std::string ReadWhole(const std::string& path) {
  std::string contents(std::filesystem::file_size(path), '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t read = std::fread(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  contents.resize(read);
  return contents;
}

void DecodeAgainstRead() {
  for (const CaptureKind kind : {CaptureKind::kHexText, CaptureKind::kKiss}) {
    for (const int frames : {10000, 100000}) {
      const std::string path = WriteCapture(frames, kind);
      const double read_ms = MedianMs(21, [&] { ReadWhole(path); });
      const char delimiter = kind == CaptureKind::kKiss ? static_cast<char>(0xC0) : '\n';
      volatile long found = 0;  // kept, so the scan is not optimised away
      const double scan_ms = MedianMs(21, [&] {
        const std::string contents = ReadWhole(path);
        long count = 0;
        for (const char* at = contents.data();
             (at = static_cast<const char*>(std::memchr(at, delimiter, contents.data() + contents.size() - at)));
             ++at) {
          ++count;
        }
        found = count;
      });
      TelemetrySession session;
      QuietLoadListener listener;
      const double decode_ms = MedianMs(21, [&] {
        session.Store().ResetRecordStore();
        session.LoadCaptureBatch(kind, {path}, listener);
      });
      // The least a decoder that keeps its records must write: as many
      // all-zero records into the same store, without reading anything.
      const int records = session.Store().RecordCount();
      const FrameBytes zero_frame;
      const double store_ms = MedianMs(21, [&] {
        session.Store().ResetRecordStore();
        for (int i = 0; i < records; ++i) session.Store().AppendRecord(zero_frame, kUnknownTime);
      });
      std::printf(
          "[decode] %-8s %6d frames:  decode %7.2f ms   read %6.2f ms   ratio %5.1f (goal <= 4)   read and scan %6.2f "
          "ms   "
          "ratio %4.1f   storing the %d records alone %6.2f ms = %4.1f reads\n",
          kind == CaptureKind::kKiss ? "KISS" : "hex text", frames, decode_ms, read_ms, decode_ms / read_ms, scan_ms,
          decode_ms / scan_ms, records, store_ms, store_ms / read_ms);
      std::filesystem::remove(path);
    }
  }
}

class FrameCounter : public QuietLoadListener {
 public:
  void KissFrameAccepted(int, std::span<const std::uint8_t>, std::int64_t) override { ++frames; }
  long frames = 0;
};

void RunEventsUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One live run over loopback TCP: from the first byte the peer sends to the
// last frame decoded. The connection is made before the clock starts.
double LiveRunMs(const QByteArray& capture, long frames, const std::string& recording) {
  QTcpServer peer;
  peer.listen(QHostAddress::LocalHost);
  RecordStore store;
  FrameCounter counter;
  LiveDecoding decoding(store, counter);
  if (!recording.empty()) {
    std::filesystem::remove(recording);
    decoding.RecordTo(recording);
  }
  TncLink link(*ParseTcpAddress("127.0.0.1:" + std::to_string(peer.serverPort())));
  QObject::connect(&link, &TncLink::Received,
                   [&](const QByteArray& bytes) { decoding.Feed(bytes, QDateTime::currentMSecsSinceEpoch()); });
  link.Open();
  RunEventsUntil([&] { return peer.hasPendingConnections() && link.IsConnected(); });
  QTcpSocket* sender = peer.nextPendingConnection();
  QElapsedTimer timer;
  timer.start();
  sender->write(capture);
  RunEventsUntil([&] { return counter.frames == frames; });
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  link.Close();
  if (!recording.empty()) std::filesystem::remove(recording);
  return ms;
}

void LiveAgainstFileReader() {
  constexpr int kFrames = 100000;
  const std::string path = WriteCapture(kFrames);
  const QByteArray capture = QByteArray::fromStdString(ReadWhole(path));
  const std::string recording = path + ".live";
  const double live_ms = MedianMs(5, [&] { LiveRunMs(capture, kFrames, ""); });
  const double recorded_ms = MedianMs(5, [&] { LiveRunMs(capture, kFrames, recording); });
  TelemetrySession session;
  QuietLoadListener listener;
  const double file_ms = MedianMs(5, [&] {
    session.Store().ResetRecordStore();
    session.LoadCaptureBatch(CaptureKind::kKiss, {path}, listener);
  });
  auto per_second = [](double ms) { return kFrames / (ms / 1000); };
  std::printf(
      "[live] over loopback TCP, %d frames:  live %7.1f ms = %9.0f frames/s   with the live recording %7.1f ms = "
      "%9.0f frames/s   KISS file reader %7.1f ms = %9.0f frames/s   live / file %.1f, recorded / file %.1f\n",
      kFrames, live_ms, per_second(live_ms), recorded_ms, per_second(recorded_ms), file_ms, per_second(file_ms),
      live_ms / file_ms, recorded_ms / file_ms);
  std::filesystem::remove(path);
}

void WindowLoadAgainstCommand(const std::string& path) {
  MainWindow window;
  window.show();
  const double window_ms = MedianMs(5, [&] { LoadAndDraw(window, path); });
  const double command_ms = MedianMs(5, [&] {
    QProcess command;
    command.setStandardErrorFile(QProcess::nullDevice());
    command.start(ZABREL_DECODE, {"--kiss", "--json", "/dev/null", QString::fromStdString(path)});
    command.waitForFinished(-1);
  });
  std::printf("[window-load] 10,000 frames:   window %8.1f ms   zabrel-decode %8.1f ms   ratio %.2f (goal <= 1.5)\n",
              window_ms, command_ms, window_ms / command_ms);
}

// The longest gap in milliseconds between two event passes while `work`
// runs in the window, and in the drawing of the window that follows it.
double LongestGapMs(const std::function<void()>& work) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  QTimer::singleShot(0, &tick, [&] {
    clock.start();
    last = 0;
    tick.start();
  });
  work();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 100) QCoreApplication::processEvents();
  tick.stop();
  return static_cast<double>(longest) / 1e6;
}

void LongestStall(const std::string& path, int records) {
  MainWindow window;
  window.show();
  window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
  double load_ms = 0;
  const double longest_ms = LongestGapMs([&] {
    QElapsedTimer total;
    total.start();
    window.LoadCaptureFiles(CaptureKind::kKiss);
    load_ms = static_cast<double>(total.nsecsElapsed()) / 1e6;
  });
  std::printf(
      "[load-gaps] load of %9d records:   %8.1f ms in all, longest gap between event passes %.1f ms (goal <= "
      "20)\n",
      records, load_ms, longest_ms);
}

double CommandMs(const QStringList& arguments) {
  return MedianMs(3, [&] {
    QProcess command;
    command.setStandardErrorFile(QProcess::nullDevice());
    command.start(ZABREL_DECODE, arguments);
    command.waitForFinished(-1);
  });
}

void CsvExport(const std::string& path) {
  MainWindow window;
  window.show();
  LoadAndDraw(window, path);
  QAction* write_csv = window.findChild<QAction*>("WriteCSVFile");
  // Three exports; the median time, and the longest gap of any of them.
  std::vector<double> window_times;
  double longest_ms = 0;
  for (int run = 0; run < 3; ++run) {
    longest_ms = std::max(longest_ms, LongestGapMs([&] {
                            QElapsedTimer timer;
                            timer.start();
                            write_csv->trigger();
                            window_times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
                          }));
  }
  std::sort(window_times.begin(), window_times.end());
  const double window_ms = window_times[1];
  const double quiet_ms = MedianMs(
      3, [&] { ExportCsvTable(path, ChannelTableNames(), window.Session().Store(), LocaleDecimalSeparator()); });
  const QString capture = QString::fromStdString(path);
  const std::string command_csv = (std::filesystem::temp_directory_path() / "zk5-bench-command.csv").string();
  const double command_csv_ms = CommandMs({"--kiss", "--csv", QString::fromStdString(command_csv), capture});
  const double command_load_ms = CommandMs({"--kiss", "--tlm", "/dev/null", "--record", "1", capture});
  const double command_export_ms = command_csv_ms - command_load_ms;
  std::printf(
      "[window-csv] CSV table of 1,000,000 records: window %8.1f ms, longest gap between event passes %.1f ms (goal <= "
      "20)   "
      "without event passes %8.1f ms (ratio %.2f)   zabrel-decode --csv %8.1f ms less its load %7.1f ms = %8.1f ms "
      "(ratio %.2f)\n",
      window_ms, longest_ms, quiet_ms, window_ms / quiet_ms, command_csv_ms, command_load_ms, command_export_ms,
      window_ms / command_export_ms);
  std::filesystem::remove(command_csv);
  std::filesystem::remove(std::filesystem::path(path).replace_extension(".csv"));
}

struct CommandRun {
  double ms = 0;
  long peak_kb = 0;
};

// Runs a command in a fresh process of this program, which starts it, times
// it and, as its only child, gives its peak memory.
CommandRun MeasuredRun(const char* self, const QString& program, const QStringList& arguments) {
  QProcess probe;
  probe.start(self, QStringList{"--measure-command", program} + arguments);
  probe.waitForFinished(-1);
  const QStringList figures = QString::fromUtf8(probe.readAllStandardOutput()).split(' ');
  return {figures.value(0).toDouble(), figures.value(1).toLong()};
}

int MeasureCommand(const QString& program, const QStringList& arguments) {
  QProcess command;
  command.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  command.start(program, arguments);
  command.waitForFinished(-1);
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("%.1f %ld", ms, usage.ru_maxrss);
  return 0;
}

struct CommandFigures {
  std::vector<double> csv_ms;
  std::vector<double> load_ms;
  long csv_peak_kb = 0;
  long load_peak_kb = 0;
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void PrintCommandFigures(const QString& program, const CommandFigures& figures, int records, double goal_ms) {
  const double csv_ms = Median(figures.csv_ms);
  const double load_ms = Median(figures.load_ms);
  std::printf(
      "[command-csv] %s --kiss --csv, %7d records: %8.1f ms (goal <= %.0f, %s)   load alone %8.1f ms   the table %8.1f "
      "ms   "
      "peak memory %ld KiB = %.0f bytes a record (load alone %ld KiB)\n",
      program.toStdString().c_str(), records, csv_ms, goal_ms, csv_ms <= goal_ms ? "met" : "not met", load_ms,
      csv_ms - load_ms, figures.csv_peak_kb, 1024.0 * static_cast<double>(figures.csv_peak_kb) / records,
      figures.load_peak_kb);
}

// zabrel-decode's whole path from a capture file to its CSV table, each run
// a fresh process, for this build's program and any others given; the runs
// of the programs alternate, so they share the machine's moods.
void CommandCsvTable(const char* self, const QStringList& programs) {
  const QString csv = QString::fromStdString((std::filesystem::temp_directory_path() / "zk5-bench-p8.csv").string());
  const struct {
    int records;
    double goal_ms;
    int runs;
  } sizes[] = {{100000, 300, 5}, {1000000, 2000, 3}};
  for (const auto& size : sizes) {
    const std::string path = WriteCapture(2 * size.records);
    const QString capture = QString::fromStdString(path);
    std::vector<CommandFigures> figures(static_cast<std::size_t>(programs.size()));
    for (int run = 0; run < size.runs; ++run) {
      for (qsizetype p = 0; p < programs.size(); ++p) {
        CommandFigures& of_program = figures[static_cast<std::size_t>(p)];
        std::filesystem::remove(csv.toStdString());  // a new table, not the replacement of an earlier one
        const CommandRun table = MeasuredRun(self, programs[p], {"--kiss", "--csv", csv, capture});
        const CommandRun load =
            MeasuredRun(self, programs[p], {"--kiss", "--tlm", "/dev/null", "--record", "1", capture});
        of_program.csv_ms.push_back(table.ms);
        of_program.load_ms.push_back(load.ms);
        of_program.csv_peak_kb = std::max(of_program.csv_peak_kb, table.peak_kb);
        of_program.load_peak_kb = std::max(of_program.load_peak_kb, load.peak_kb);
      }
    }
    for (qsizetype p = 0; p < programs.size(); ++p) {
      PrintCommandFigures(programs[p], figures[static_cast<std::size_t>(p)], size.records, size.goal_ms);
    }
    std::filesystem::remove(path);
  }
  std::filesystem::remove(csv.toStdString());
}

// A timestamped KISS capture of `records` records, a frame a second.
std::string WriteTimedCapture(int records) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zk5-bench-timed-" + std::to_string(records) + ".kss")).string();
  std::ofstream(path, std::ios::binary) << GenerateCapture({.kind = CaptureKind::kKiss,
                                                            .housekeeping_frames = records,
                                                            .experiments_per_housekeeping = 1,
                                                            .seed = 42,
                                                            .first_reception_ms = 1'797'000'000'000})
                                               .file_bytes;
  return path;
}

void RemoveArchive(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// A fresh window that loads the whole mission from the archive conf.ini in
// `conf_dir` names, drawn; what a user pays for Archive > Whole Mission
// right after starting the program.
int ArchiveWindowProbe(const QString& conf_dir) {
  MainWindow window(conf_dir);
  window.show();
  QCoreApplication::processEvents();
  window.LoadWholeMission();
  window.findChild<QCustomPlot*>()->replot();
  return window.Session().Store().RecordCount() > 0 ? 0 : 1;
}

// The window reading the archive, a fresh process each time, beside a fresh
// window loading the capture the archive was filled from, and an empty one.
void WindowOfTheArchive(const char* self, const std::string& archive, const QString& capture) {
  const std::filesystem::path conf_dir = std::filesystem::temp_directory_path() / "zk5-bench-archive-window";
  std::filesystem::create_directories(conf_dir);
  const QString conf = QString::fromStdString(conf_dir.string());
  WriteConfigurationSettings(ConfIniPath(conf), {{"ARCHIVE", archive}});
  std::vector<double> archive_ms;
  std::vector<double> capture_ms;
  std::vector<double> empty_ms;
  for (int run = 0; run < 3; ++run) {
    archive_ms.push_back(MeasuredRun(self, self, {"--archive-window-probe", conf}).ms);
    capture_ms.push_back(MeasuredRun(self, self, {"--memory-probe", capture}).ms);
    empty_ms.push_back(MeasuredRun(self, self, {"--memory-probe", ""}).ms);
  }
  std::printf(
      "[archive] the window: a fresh window reading the whole mission of 1,000,000 records and drawing it %8.1f ms "
      "(goal <= 1500, %s)   loading the capture file instead %8.1f ms   the empty window %8.1f ms\n",
      Median(archive_ms), Median(archive_ms) <= 1500 ? "met" : "not met", Median(capture_ms), Median(empty_ms));
  std::filesystem::remove_all(conf_dir);
}

// The archive of the station: filled from one capture and read whole, each
// a fresh zabrel-decode, against the load of the capture file alone.
void ArchiveFigures(const char* self) {
  const std::string archive = (std::filesystem::temp_directory_path() / "zk5-bench.zk5").string();
  const QString db = QString::fromStdString(archive);
  const std::string path = WriteTimedCapture(1'000'000);
  const QString capture = QString::fromStdString(path);
  std::vector<double> fill_ms;
  std::vector<double> read_ms;
  std::vector<double> load_ms;
  long read_peak_kb = 0;
  for (int run = 0; run < 3; ++run) {
    RemoveArchive(archive);
    fill_ms.push_back(MeasuredRun(self, ZABREL_DECODE, {"--archive", db, "--kiss", capture}).ms);
    const CommandRun read = MeasuredRun(self, ZABREL_DECODE, {"--archive", db, "--tlm", "/dev/null", "--record", "1"});
    read_ms.push_back(read.ms);
    read_peak_kb = std::max(read_peak_kb, read.peak_kb);
    load_ms.push_back(MeasuredRun(self, ZABREL_DECODE, {"--kiss", "--tlm", "/dev/null", "--record", "1", capture}).ms);
  }
  WindowOfTheArchive(self, archive, capture);
  const double bytes_per_frame = static_cast<double>(std::filesystem::file_size(archive)) / 2'000'000;
  std::printf(
      "[archive] 1,000,000 records (2,000,000 frames, %.0f MB capture): fill %8.1f ms (goal <= 3000, %s)   read %8.1f "
      "ms "
      "(goal well under 1500, %s), peak memory %ld KiB   the capture file's load alone %8.1f ms   archive %.1f bytes a "
      "frame\n",
      static_cast<double>(std::filesystem::file_size(path)) / 1e6, Median(fill_ms),
      Median(fill_ms) <= 3000 ? "met" : "not met", Median(read_ms), Median(read_ms) < 1500 ? "met" : "not met",
      read_peak_kb, Median(load_ms), bytes_per_frame);
  std::filesystem::remove(path);

  RemoveArchive(archive);
  const std::string five_million = WriteTimedCapture(5'000'000);
  const CommandRun fill =
      MeasuredRun(self, ZABREL_DECODE, {"--archive", db, "--kiss", QString::fromStdString(five_million)});
  std::filesystem::remove(five_million);
  const double size = static_cast<double>(std::filesystem::file_size(archive));
  std::printf(
      "[archive] 5,000,000 records (10,000,000 frames): archive %.0f MB (goal <= 2,000 MB, %s), filled in %.1f ms\n",
      size / 1e6, size <= 2e9 ? "met" : "not met", fill.ms);
  RemoveArchive(archive);
}

void StepAndSelection(const std::string& path, int records) {
  MainWindow window;
  window.show();
  LoadAndDraw(window, path);
  QScrollBar* navigation = window.findChild<QScrollBar*>("HScroll1");
  int position = 1;
  const double step_ms = MedianMs(21, [&] {
    navigation->setValue(++position);
    QCoreApplication::processEvents();
  });
  int channel = 2;
  const double select_ms = MedianMs(11, [&] {
    window.SelectChannel(channel++ % 70);
    window.findChild<QCustomPlot*>()->replot();
  });
  std::printf(
      "[navigation] at %9d records:         step %6.2f ms (%.2f of a 60 Hz frame, goal < 0.25)   "
      "selection %6.2f ms (%.2f frames, goal < 1)\n",
      records, step_ms, step_ms / kFrameMs, select_ms, select_ms / kFrameMs);
}

// A chart of `records` records whose values rise and fall, as in a pass.
void ChartZoomAndPan(int records) {
  RecordStore store;
  constexpr int kBusVoltagePosition = 43;  // channel 3, 0.049 V a step
  FrameBytes telemetry;
  for (int r = 1; r <= records; ++r) {
    telemetry.Set(kBusVoltagePosition, static_cast<std::uint8_t>(71 + std::lround(20 * std::sin(r * 0.001)) + r % 7));
    store.AppendRecord(telemetry, kUnknownTime);
  }
  QGroupBox frame;
  frame.resize(705, 305);
  HistoryChart chart(&frame);
  frame.show();
  chart.ChartChannelHistory(3, store);
  QCustomPlot* plot = chart.Plot();
  plot->replot();
  const QPointF middle = plot->axisRect()->rect().center();
  int notch = 1;
  const double zoom_ms = MedianMs(21, [&] {
    QWheelEvent wheel(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notch), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    plot->replot();
    notch = -notch;  // in and out again: all or nearly all records stay in view
  });
  chart.ShowRange(QCPRange(records / 4.0, records * 3 / 4.0));
  plot->setFocus();
  Qt::Key key = Qt::Key_Right;
  const double pan_ms = MedianMs(21, [&] {
    QKeyEvent press(QEvent::KeyPress, key, {});
    QApplication::sendEvent(plot, &press);
    plot->replot();
    key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
  });
  std::printf(
      "[chart-zoom] at %9d records:          zoom step %6.2f ms (%.2f of a 60 Hz frame, goal < 1)   "
      "pan step %6.2f ms (%.2f frames, goal < 1)\n",
      records, zoom_ms, zoom_ms / kFrameMs, pan_ms, pan_ms / kFrameMs);
}

// `records` records with every information byte rising and falling at a
// pace of its own, so that any two channels spread over a plane.
RecordStore WanderingRecords(int records) {
  RecordStore store;
  FrameBytes telemetry;
  for (int r = 1; r <= records; ++r) {
    for (int p = FrameBytes::kFirstInformationPosition; p <= FrameBytes::kPositions; ++p) {
      telemetry.Set(
          p, static_cast<std::uint8_t>(100 + std::lround(60 * std::sin(r * 0.0007 * (1 + p % 5) + p)) + (r * p) % 11));
    }
    store.AppendRecord(telemetry, kFirstBenchTime + r * 1000LL);
  }
  return store;
}

// A wheel notch at `at`, in and out by turns, and the drawing after it.
double WheelStepMs(QCustomPlot* plot, QPointF at) {
  int notch = 1;
  return MedianMs(21, [&] {
    QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * notch), Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(plot, &wheel);
    plot->replot();
    notch = -notch;
  });
}

// A chart window of 1200 x 600 pixels charting two channels of `records`
// records, zoomed by the wheel as in the main chart; and the X-Y plot of
// one channel against another at the same size, zoomed by the wheel with
// every or nearly every point in view, and its fill (the points of both
// channels for every record, their order and colours) when it opens or the
// records are replaced, and when a record arrives in a live run.
void ChartWindowAndXyPlot(int records) {
  RecordStore store = WanderingRecords(records);
  AnalysisChannels channels;
  const LimitsTable limits;
  QGroupBox frame;
  frame.resize(705, 305);
  HistoryChart main_chart(&frame);
  main_chart.ChartChannels({3, 5}, store);
  frame.show();
  main_chart.Plot()->replot();
  const double main_zoom_ms = WheelStepMs(main_chart.Plot(), main_chart.Plot()->axisRect()->rect().center());
  ChartWindow chart_window(nullptr, {store, channels, limits, "."}, main_chart);
  chart_window.resize(1200, 600);
  chart_window.show();
  QCustomPlot* chart_plot = chart_window.Chart().Plot();
  chart_plot->replot();
  const double chart_zoom_ms = WheelStepMs(chart_plot, chart_plot->axisRect()->rect().center());

  AnalysisChannels xy_channels;
  XyPlotWindow xy_window(nullptr, store, xy_channels, 3, 5, ".");
  xy_window.resize(1200, 600);
  xy_window.show();
  XyPlot& xy_plot = xy_window.Plot();
  xy_plot.replot();
  const double xy_zoom_ms = WheelStepMs(&xy_plot, xy_plot.axisRect()->rect().center());
  const double xy_fill_ms = MedianMs(5, [&] {
    xy_window.Refill(false);
    xy_plot.replot();
  });
  // A record arrives in a live run: its point joins those already plotted.
  FrameBytes arriving;
  for (int p = FrameBytes::kFirstInformationPosition; p <= FrameBytes::kPositions; ++p)
    arriving.Set(p, static_cast<std::uint8_t>(p));
  std::int64_t arrival_time = kFirstBenchTime + (records + 1) * 1000LL;
  const double xy_arrival_ms = MedianMs(5, [&] {
    store.AppendRecord(arriving, arrival_time += 1000);
    xy_window.Refill(true);
    xy_plot.replot();
  });
  std::printf(
      "[chart-windows] at %9d records:       chart window zoom step %6.2f ms (%.2f of a 60 Hz frame, goal < 1; "
      "the main chart on these records %6.2f ms)   X-Y zoom step %6.2f ms (%.2f frames, goal < 1)   "
      "X-Y fill %7.2f ms (%zu points), a record's arrival %6.2f ms (%.2f frames)\n",
      records, chart_zoom_ms, chart_zoom_ms / kFrameMs, main_zoom_ms, xy_zoom_ms, xy_zoom_ms / kFrameMs, xy_fill_ms,
      xy_plot.Scatter().Points().size(), xy_arrival_ms, xy_arrival_ms / kFrameMs);
}

std::vector<std::string> WriteBatch(int files) {
  const GeneratedCapture small =
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 10, .experiments_per_housekeeping = 1});
  std::vector<std::string> batch;
  for (int i = 0; i < files; ++i) {
    batch.push_back(
        (std::filesystem::temp_directory_path() / ("zk5-window-bench-batch-" + std::to_string(i) + ".kss")).string());
    std::ofstream(batch.back(), std::ios::binary) << small.file_bytes;
  }
  return batch;
}

double LoadBatchMs(MainWindow& window, const std::vector<std::string>& batch, int runs) {
  QStringList paths;
  for (const std::string& path : batch) paths << QString::fromStdString(path);
  window.SetFileChooser([paths](CaptureKind) { return paths; });
  return MedianMs(runs, [&] {
    window.LoadCaptureFiles(CaptureKind::kKiss);
    window.findChild<QCustomPlot*>()->replot();
    QCoreApplication::processEvents();
  });
}

// Also loads ten times as many files, to show that a batch grows linearly.
void BatchAgainstOneFile() {
  const std::string one = WriteCapture(10000);
  const std::vector<std::string> batch = WriteBatch(10000);
  const std::vector<std::string> first_thousand(batch.begin(), batch.begin() + 1000);
  MainWindow window;
  window.show();
  const double one_ms = MedianMs(15, [&] { LoadAndDraw(window, one); });
  const double batch_ms = LoadBatchMs(window, first_thousand, 15);
  const double large_batch_ms = LoadBatchMs(window, batch, 3);
  std::printf(
      "[batch] 1,000 files of 10 records:  %8.1f ms   one file of 10,000 records %8.1f ms   ratio %.2f (goal <= 2)   "
      "10,000 files %8.1f ms = %.1f x 1,000 files\n",
      batch_ms, one_ms, batch_ms / one_ms, large_batch_ms, large_batch_ms / batch_ms);
  for (const std::string& path : batch) std::filesystem::remove(path);
  std::filesystem::remove(one);
}

// derived.ini of the analysis-channels figures: a channel of two table
// channels, one of them, and one of four solar-cell figures.
constexpr char kBenchDerived[] =
    "bus power [mW] = {bus sys voltage} * {FM340 cur}\n"
    "bus power W [W] = {bus power} / 1000\n"
    "ZpXp share [%] = 100 * {ZpXp Pmax} / ({ZpXp Pmax} + {ZpXm Pmax} + {ZmYm Pmax} + {ZmYp Pmax})\n";

// A folder for conf.ini with that derived.ini in it.
std::string AnalysisProgramDir() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zk5-bench-analysis";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "derived.ini", std::ios::binary) << kBenchDerived;
  return folder.string();
}

struct WindowMemory {
  long peak_kb = 0;   // the window program's peak resident memory
  long store_kb = 0;  // what its record store holds
};

// A fresh process of this program that loads the capture into a window (or
// only opens the window, for an empty path).
WindowMemory PeakKilobytes(const char* self, const std::string& capture, const char* probe_option = "--memory-probe") {
  QProcess probe;
  probe.start(self, {probe_option, QString::fromStdString(capture)});
  probe.waitForFinished(-1);
  const QStringList figures = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(' ');
  return {figures.value(0).toLong(), figures.value(1).toLong()};
}

// The window's peak against its store's memory and the empty program.
void PeakMemory(const char* self, const std::string& path, int records, const char* probe_option = "--memory-probe") {
  const long empty_kb = PeakKilobytes(self, "", probe_option).peak_kb;
  const WindowMemory loaded = PeakKilobytes(self, path, probe_option);
  const double limit_kb = 1.5 * static_cast<double>(loaded.store_kb);
  std::printf(
      "[window-memory%s] peak memory, %9d records: %ld KiB = %.0f bytes a record   empty program %ld KiB   store %ld "
      "KiB   ratio to 1.5 x store %.2f (goal <= 1)   ratio to (1.5 x store + empty) %.2f\n",
      std::string(probe_option) == "--memory-probe" ? "" : " charting figures and derived channels", records,
      loaded.peak_kb, 1024.0 * static_cast<double>(loaded.peak_kb) / records, empty_kb, loaded.store_kb,
      static_cast<double>(loaded.peak_kb) / limit_kb,
      static_cast<double>(loaded.peak_kb) / (limit_kb + static_cast<double>(empty_kb)));
}

// With `analysis`, the window has derived.ini beside conf.ini, and after the
// load charts a solar-cell figure, then the derived channel of four figures,
// then the one of two table channels, each alone.
int MemoryProbe(const QString& capture, bool analysis = false) {
  MainWindow window(analysis ? QString::fromStdString(AnalysisProgramDir()) : QCoreApplication::applicationDirPath());
  window.show();
  QCoreApplication::processEvents();
  if (!capture.isEmpty()) LoadAndDraw(window, capture.toStdString());
  if (analysis && !capture.isEmpty()) {
    const AnalysisChannels& channels = window.Channels();
    for (const char* name : {"ZpXp Pmax", "ZpXp share", "bus power"}) window.SelectChannel(*channels.Find(name));
    window.findChild<QCustomPlot*>()->replot();
    QCoreApplication::processEvents();
  }
  // VmHWM, unlike getrusage's maximum, starts afresh with the program.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) std::printf("%ld ", std::stol(line.substr(6)));
  }
  std::printf("%zu\n", window.Session().Store().MemoryBytes() / 1024);
  return 0;
}

// A SIDS server on a loopback port that answers every POST with 201, in
// threads of its own, so that the window's event loop pays nothing for it.
class LoopbackSidsServer {
 public:
  LoopbackSidsServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::perror("loopback SIDS server");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptConnections(); });
  }
  // The clients must have closed their connections.
  ~LoopbackSidsServer() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
  }

  int Port() const { return port_; }
  long Requests() const { return requests_; }

 private:
  void AcceptConnections() {
    for (int connection; (connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      connections_.emplace_back([this, connection] { Answer(connection); });
    }
  }

  void Answer(int connection) {
    static constexpr std::string_view kCreated = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
    std::string received;
    char block[65536];
    for (ssize_t n; (n = ::read(connection, block, sizeof block)) > 0;) {
      received.append(block, static_cast<std::size_t>(n));
      for (std::size_t end; (end = WholeRequestEnd(received)) != std::string::npos;) {
        received.erase(0, end);
        ++requests_;
        if (::write(connection, kCreated.data(), kCreated.size()) < 0) break;
      }
    }
    ::close(connection);
  }

  // Where the first request of `received` ends, once it is whole.
  static std::size_t WholeRequestEnd(std::string received) {
    const std::size_t header_end = received.find("\r\n\r\n");
    if (header_end == std::string::npos) return std::string::npos;
    std::transform(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(header_end), received.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t field = received.find("content-length:");
    const std::size_t body = field < header_end ? std::stoul(received.substr(field + 15)) : 0;
    return received.size() >= header_end + 4 + body ? header_end + 4 + body : std::string::npos;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<long> requests_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

// file-forward: the window forwarding the frames of a 10,000-frame capture.
void FileForwardingGaps() {
  constexpr int kFrames = 10'000;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zk5-bench-forward";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder / "data").string()));
  const std::string capture = (folder / "pass.kss").string();
  std::ofstream(capture, std::ios::binary) << GenerateCapture({.housekeeping_frames = kFrames / 2,
                                                               .experiments_per_housekeeping = 1,
                                                               .seed = 42,
                                                               .first_reception_ms = 1'797'000'000'000})
                                                  .file_bytes;
  LoopbackSidsServer server;
  const SidsSettings station{"http://127.0.0.1:" + std::to_string(server.Port()) + "/api/telemetry/", "99999", "DK0XY",
                             "8.95564E", "49.73145N"};
  WriteConfigurationSettings(ConfIniPath(folder.string()), ConfigurationOf(ForwardingChoice{false, station}));
  double command_ms = 0;
  double forwarding_ms = 0;
  double longest_ms = 0;
  {
    MainWindow window(QString::fromStdString(folder.string()));
    window.show();
    LoadAndDraw(window, capture);
    longest_ms = LongestGapMs([&] {
      QElapsedTimer total;
      total.start();
      // The command runs from an event pass, so that its own time counts.
      QTimer::singleShot(0, &window, [&] {
        QElapsedTimer command;
        command.start();
        window.findChild<QAction*>("MnuForwardFile")->trigger();
        command_ms = static_cast<double>(command.nsecsElapsed()) / 1e6;
      });
      while (server.Requests() < kFrames) QCoreApplication::processEvents();
      forwarding_ms = static_cast<double>(total.nsecsElapsed()) / 1e6;
    });
  }
  std::printf(
      "[file-forward] forwarding %d frames of a file: %8.1f ms in all (the menu command %.1f ms), longest gap between "
      "event passes %.1f ms (goal < 20)\n",
      kFrames, forwarding_ms, command_ms, longest_ms);
  std::filesystem::remove_all(folder);
}

// The median of `runs` first selections of the channels `pick` gives, each
// drawn.
double SelectionMs(MainWindow& window, int runs, const std::function<int(int)>& pick) {
  int run = 0;
  return MedianMs(runs, [&] {
    window.SelectChannel(pick(run++));
    window.findChild<QCustomPlot*>()->replot();
  });
}

void AnalysisSelection(const std::string& path, int records) {
  MainWindow window(QString::fromStdString(AnalysisProgramDir()));
  window.show();
  LoadAndDraw(window, path);
  const AnalysisChannels& channels = window.Channels();
  const int bus_power = *channels.Find("bus power");
  const int share = *channels.Find("ZpXp share");
  // Nothing of a selection is kept for the next: each computes its column
  // afresh, as the first one does.
  const double plain_ms = SelectionMs(window, 11, [](int run) { return 2 + run % 68; });
  const double figure_ms =
      SelectionMs(window, 16, [](int run) { return AnalysisChannels::kFirstFigure + run % kIvFigureChannelCount; });
  // The median hides a figure that takes longer than the others: each kind's
  // own median over the four panels, and the slowest of them.
  std::size_t slowest_kind = 0;
  double slowest_kind_ms = 0;
  for (std::size_t kind = 0; kind < kIvFigureKinds.size(); ++kind) {
    const double kind_ms = SelectionMs(window, 8, [kind](int run) {
      return AnalysisChannels::kFirstFigure + (run % kIvCurveCount) * kIvFigureCount + static_cast<int>(kind);
    });
    if (kind_ms <= slowest_kind_ms) continue;
    slowest_kind = kind;
    slowest_kind_ms = kind_ms;
  }
  const double bus_power_ms = SelectionMs(window, 11, [&](int) { return bus_power; });
  const double share_ms = SelectionMs(window, 11, [&](int) { return share; });
  const auto frames = [](double ms) { return ms / kFrameMs; };
  std::printf(
      "[analysis-channels] selection at %9d records: plain channel %6.2f ms (%.2f frames)   figure %6.2f ms (%.2f "
      "frames; slowest %s %.2f ms, %.2f frames)   bus power %6.2f ms (%.2f frames)   ZpXp share %6.2f ms (%.2f "
      "frames), goal < 1\n",
      records, plain_ms, frames(plain_ms), figure_ms, frames(figure_ms),
      std::string(kIvFigureKinds[slowest_kind].name).c_str(), slowest_kind_ms, frames(slowest_kind_ms), bus_power_ms,
      frames(bus_power_ms), share_ms, frames(share_ms));
}

// The window at a million records: its load, navigation and memory.
void WindowAtAMillion(const char* self) {
  const std::string million = WriteCapture(2000000);
  LongestStall(million, 1000000);
  StepAndSelection(million, 1000000);
  PeakMemory(self, million, 1000000);
  std::filesystem::remove(million);
}

std::string ShortestText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// limits.ini with yellow_high and red_high at the 70th and 90th percentile of
// each channel's values in the store's first records, persist 3; channels
// whose values do not spread that far are left out.
std::string LimitsOnEveryChannel(const RecordStore& store) {
  const int sample = std::min(store.RecordCount(), 10'000);
  std::string text;
  for (int c = 0; c < kChannelCount; ++c) {
    std::vector<double> values;
    for (int r = 1; r <= sample; ++r) values.push_back(store.ValueAt(r, c));
    std::sort(values.begin(), values.end());
    const double yellow = values[values.size() * 7 / 10];
    const double red = values[values.size() * 9 / 10];
    if (!(yellow < red)) continue;
    text += std::string(ChannelTable[static_cast<std::size_t>(c)].name) + " = yellow_high " + ShortestText(yellow) +
            ", red_high " + ShortestText(red) + ", persist 3\n";
  }
  return text;
}

double WindowLoadGapMs(const QString& program_dir, const std::string& path) {
  MainWindow window(program_dir);
  window.show();
  window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
  return LongestGapMs([&] { window.LoadCaptureFiles(CaptureKind::kKiss); });
}

void AlarmLogOfAMillion() {
  const std::string million = WriteCapture(2000000);
  const std::filesystem::path with_limits = std::filesystem::temp_directory_path() / "zk5-bench-alarms";
  const std::filesystem::path without_limits = std::filesystem::temp_directory_path() / "zk5-bench-no-alarms";
  std::filesystem::create_directories(with_limits);
  std::filesystem::create_directories(without_limits);
  LimitsTable limits;
  {
    MainWindow window(QString::fromStdString(without_limits.string()));
    LoadAndDraw(window, million);
    const RecordStore& store = window.Session().Store();
    const std::string text = LimitsOnEveryChannel(store);
    std::ofstream(with_limits / "limits.ini") << text;
    limits = ParseLimitsText(text);
    std::size_t changes = 0;
    const double decide_ms = MedianMs(3, [&] {
      AlarmHistory history(limits);
      history.DecideRecords(store, store.RecordCount(), store.RecordCount());
      changes = history.Entries().size();
    });
    const auto limited = std::count_if(limits.channels.begin(), limits.channels.end(),
                                       [](const ChannelLimits& channel) { return channel.Any(); });
    std::printf("[alarm-log] %d records, %ld channels with limits: decided at once in %8.1f ms, %zu changes\n",
                store.RecordCount(), static_cast<long>(limited), decide_ms, changes);
  }
  const double gap_with = WindowLoadGapMs(QString::fromStdString(with_limits.string()), million);
  const double gap_without = WindowLoadGapMs(QString::fromStdString(without_limits.string()), million);
  std::printf(
      "[alarm-log] window load: longest gap between event passes %.1f ms with the alarm log, %.1f ms without "
      "limits (goal <= 20)\n",
      gap_with, gap_without);
  std::filesystem::remove_all(with_limits);
  std::filesystem::remove_all(without_limits);
  std::filesystem::remove(million);
}

// The window at a million records charting solar-cell figures and derived
// channels: the time of their selection and the window's peak memory.
void AnalysisAtAMillion(const char* self) {
  const std::string million = WriteCapture(2000000);
  AnalysisSelection(million, 1000000);
  PeakMemory(self, million, 1000000, "--analysis-memory-probe");
  std::filesystem::remove(million);
  std::filesystem::remove_all(AnalysisProgramDir());
}

}  // namespace
}  // namespace zk5

int main(int argc, char* argv[]) {
  const bool only_batch = argc == 2 && std::string(argv[1]) == "--batch";
  const bool only_csv = argc == 2 && std::string(argv[1]) == "--csv";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  if (argc == 3 && std::string(argv[1]) == "--memory-probe") return zk5::MemoryProbe(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--analysis-memory-probe") return zk5::MemoryProbe(argv[2], true);
  if (argc == 3 && std::string(argv[1]) == "--archive-window-probe") return zk5::ArchiveWindowProbe(argv[2]);
  const QStringList arguments = QCoreApplication::arguments();
  if (argc >= 3 && std::string(argv[1]) == "--measure-command") {
    return zk5::MeasureCommand(arguments[2], arguments.mid(3));
  }
  if (argc >= 2 && std::string(argv[1]) == "--command-csv") {
    zk5::CommandCsvTable(argv[0], QStringList{ZABREL_DECODE} + arguments.mid(2));
    return 0;
  }
  if (only_batch) {
    zk5::BatchAgainstOneFile();
    return 0;
  }
  const auto csv_export = [] {
    const std::string million = zk5::WriteCapture(2000000);  // 1,000,000 records, 229 MB
    zk5::CsvExport(million);
    std::filesystem::remove(million);
  };
  if (only_csv) {
    csv_export();
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--chart") {
    for (const int records : {100'000, 1'000'000}) zk5::ChartZoomAndPan(records);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--chart-windows") {
    for (const int records : {100'000, 1'000'000}) zk5::ChartWindowAndXyPlot(records);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--window") {
    zk5::WindowAtAMillion(argv[0]);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--analysis") {
    zk5::AnalysisAtAMillion(argv[0]);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--live") {
    zk5::LiveAgainstFileReader();
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--archive") {
    zk5::ArchiveFigures(argv[0]);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--alarms") {
    zk5::AlarmLogOfAMillion();
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--forward") {
    zk5::FileForwardingGaps();
    return 0;
  }
  zk5::DecodeAgainstRead();
  zk5::LiveAgainstFileReader();
  const std::string small = zk5::WriteCapture(10000);
  const std::string large = zk5::WriteCapture(200000);  // 100,000 records
  zk5::WindowLoadAgainstCommand(small);
  zk5::LongestStall(large, 100000);
  zk5::StepAndSelection(large, 100000);
  for (const int records : {100'000, 1'000'000}) zk5::ChartZoomAndPan(records);
  for (const int records : {100'000, 1'000'000}) zk5::ChartWindowAndXyPlot(records);
  zk5::BatchAgainstOneFile();
  zk5::PeakMemory(argv[0], large, 100000);
  zk5::WindowAtAMillion(argv[0]);
  zk5::AnalysisAtAMillion(argv[0]);
  zk5::FileForwardingGaps();
  csv_export();
  // Given another zabrel-decode (an earlier build), command-csv measures it
  // beside this build's.
  zk5::CommandCsvTable(argv[0], QStringList{ZABREL_DECODE} + arguments.mid(1));
  zk5::ArchiveFigures(argv[0]);
  zk5::AlarmLogOfAMillion();
  std::filesystem::remove(small);
  std::filesystem::remove(large);
  return 0;
}
