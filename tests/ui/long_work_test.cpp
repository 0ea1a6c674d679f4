// Loads and CSV exports as long work in the window: it stays responsive, no
// second load or export starts in the middle of one, closing the window stops
// an export without harm, and work that takes long shows its progress. And
// the rules of long work without the window: the commands it allows, and the
// store's lease, under which an export's thread reads the store.

#include "ui/long_work.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "export/csv_table.h"
#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/event_gaps.h"
#include "tools/capture_generator.h"
#include "ui/frame_log.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr const char* kWorkCommands[] = {"MnuOpenKissfile", "MenuFileOpen", "WriteCSVFile", "WriteTLMFile"};

std::string KissCapture(int records, std::uint32_t seed = 1) {
  return GenerateCapture({.kind = CaptureKind::kKiss,
                          .housekeeping_frames = records,
                          .experiments_per_housekeeping = 1,
                          .seed = seed})
      .file_bytes;
}

// A window whose file dialog always answers with the same files.
class Window {
 public:
  explicit Window(const std::vector<std::string>& paths) {
    QStringList answer;
    for (const std::string& path : paths) answer << QString::fromStdString(path);
    window.SetFileChooser([answer](CaptureKind) { return answer; });
  }

  void Load() { Trigger("MnuOpenKissfile"); }
  void Trigger(const char* action) { window.findChild<QAction*>(action)->trigger(); }
  QString Status() const { return window.findChild<QLineEdit*>("Text4")->toolTip(); }
  bool AnyWorkCommandEnabled() const {
    return std::any_of(std::begin(kWorkCommands), std::end(kWorkCommands),
                       [this](const char* name) { return window.findChild<QAction*>(name)->isEnabled(); });
  }
  bool AllWorkCommandsEnabled() const {
    return std::all_of(std::begin(kWorkCommands), std::end(kWorkCommands),
                       [this](const char* name) { return window.findChild<QAction*>(name)->isEnabled(); });
  }

  MainWindow window;
};

// Watches the window while work runs: the longest gap between event passes
// and every status text it sees.
class Watch {
 public:
  explicit Watch(const Window& w)
      : gaps_([this, &w] {
          if (texts.empty() || texts.back() != w.Status()) texts.push_back(w.Status());
        }) {}

  bool SawTextMatching(const QString& pattern) const {
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& text) { return expression.match(text).hasMatch(); });
  }

  qint64 LongestGapMs() const { return gaps_.LongestGapMs(); }

  QStringList texts;

 private:
  EventGapWatch gaps_;
};

QString Progress(const std::string& path) {
  return QRegularExpression::escape(QString::fromStdString(path)) + "  \\d{1,2} %";
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

// Writes wait while the store is leased and then run in the order asked,
// also those asked for by a write that waited.
TEST(StoreAccess, WritesWaitForTheLeaseToEndAndThenRunInTheOrderAsked) {
  RecordStore store;
  StoreAccess access(store);
  std::vector<std::string> written;
  const auto write = [&](std::string name) {
    return [&written, &store, name](RecordStore& given) {
      EXPECT_EQ(&given, &store);
      written.push_back(name);
    };
  };
  access.WhenWritable(write("before"));
  EXPECT_EQ(written, std::vector<std::string>{"before"});
  {
    const StoreAccess::ReadLease lease = access.LeaseForReading();
    EXPECT_TRUE(access.Leased());
    EXPECT_EQ(&lease.Store(), &store);
    access.WhenWritable([&](RecordStore& given) {
      write("first")(given);
      access.WhenWritable(write("asked by the first"));
    });
    access.WhenWritable(write("second"));
    EXPECT_EQ(written, std::vector<std::string>{"before"});
  }
  EXPECT_FALSE(access.Leased());
  EXPECT_EQ(written, (std::vector<std::string>{"before", "first", "second", "asked by the first"}));
  access.WhenWritable(write("after"));
  EXPECT_EQ(written.back(), "after");
}

// Long work without the window, in front of a view that keeps the status.
class Work : private LongWork::View {
 public:
  explicit Work(int records) { Load(dir.Write("pass.kss", KissCapture(records))); }

  BatchOutcome Load(const std::string& path) { return work.Load({{CaptureKind::kKiss, {path}}}); }
  ExportOutcome ExportCsv() {
    return work.ExportCsv({session.InputPath(), session.BatchFiles()}, ChannelTableNames(), ".", TimeColumn::kWithout);
  }

  TempDir dir;
  TelemetrySession session;
  FrameLog frame_log;
  LongWork work{session, frame_log, *this};
  int command_updates = 0;

 private:
  const std::string& StatusText() const override { return status_; }
  void ShowStatus(const std::string& text) override { status_ = text; }
  void ShowProgress(const std::string&) override {}
  void RefreshAfterLoad(int) override {}
  void UpdateCommands() override { ++command_updates; }

  std::string status_;
};

std::string Text(const CommandStates& states) {
  return std::string("start ") + (states.start ? "on" : "off") + ", export " + (states.export_records ? "on" : "off") +
         ", disconnect " + (states.disconnect ? "on" : "off");
}

// What the window offers with no work, during the first event pass of a
// load and of an export, each with and without a live run; and again all
// but Disconnect once the work has ended.
TEST(LongWorkRules, CommandsFollowTheWorkThatRunsAndTheLiveRun) {
  enum class Running { kNothing, kLoad, kExport };
  struct Case {
    const char* what;
    Running running;
    bool live;
    CommandStates offered;
  };
  const Case cases[] = {
      {"nothing", Running::kNothing, false, {.start = true, .export_records = true, .disconnect = false}},
      {"a live run", Running::kNothing, true, {.start = false, .export_records = true, .disconnect = true}},
      {"a load", Running::kLoad, false, {.start = false, .export_records = false, .disconnect = false}},
      {"an export", Running::kExport, false, {.start = false, .export_records = false, .disconnect = false}},
      {"an export during a live run",
       Running::kExport,
       true,
       {.start = false, .export_records = false, .disconnect = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Work w(3);
    std::optional<CommandStates> offered;
    const auto look = [&] { offered = w.work.Commands(c.live); };
    const int updates_before = w.command_updates;
    switch (c.running) {
      case Running::kNothing:
        look();
        break;
      case Running::kLoad:
        QTimer::singleShot(0, look);
        w.Load(w.dir.PathOf("pass.kss"));
        break;
      case Running::kExport:
        QTimer::singleShot(0, look);
        EXPECT_TRUE(w.ExportCsv().written);
        break;
    }
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, c.offered) << Text(*offered);
    EXPECT_FALSE(w.work.Working());
    EXPECT_EQ(w.work.Commands(c.live).start, !c.live);
    EXPECT_EQ(w.command_updates - updates_before, c.running == Running::kNothing ? 0 : 2) << "at the start and end";
  }
}

// A write of the store asked for while the export's thread reads it (a
// block a live run received) waits until the table is written: the table
// holds the records as they were when the export started.
TEST(LongWorkRules, AWriteAskedForDuringAnExportWaitsUntilTheTableIsWritten) {
  Work w(3);
  bool written = false;
  std::optional<bool> written_during_export;
  QTimer::singleShot(0, [&] {
    w.work.Access().WhenWritable([&](RecordStore& store) {
      store.ResetRecordStore();
      written = true;
    });
    written_during_export = written;
  });
  const ExportOutcome outcome = w.ExportCsv();

  EXPECT_EQ(written_during_export, false);
  EXPECT_TRUE(written);
  EXPECT_EQ(w.session.Store().RecordCount(), 0);
  const std::string table = ReadFile(outcome.path);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 3);
}

TEST(LongWork, LargeCsvExportStaysResponsiveAndShowsItsProgress) {
  TempDir dir;
  Window w({dir.Write("pass.kss", KissCapture(200000))});
  w.Load();
  // The table of 200,000 records (103 MB) is written in a few tenths of a
  // second, within the half second before progress shows: here it shows
  // from the start.
  w.window.SetProgressDelay(0);
  Watch watch(w);
  w.Trigger("WriteCSVFile");

  const std::string csv = dir.PathOf("pass.csv");
  EXPECT_LT(watch.LongestGapMs(), 200) << "ms without an event pass";
  EXPECT_TRUE(watch.SawTextMatching(Progress(csv))) << watch.texts.join(" | ").toStdString();
  EXPECT_EQ(w.Status().toStdString(), csv + " has been written");
  const std::string table = ReadFile(csv);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 200001);
}

TEST(LongWork, LongLoadShowsItsProgressAndEndsWithTheLastPath) {
  TempDir dir;
  const std::string pipe = dir.PathOf("slow.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string last = dir.Write("last.kss", KissCapture(5, 2));
  std::thread writer([&] {
    const std::string bytes = KissCapture(50);
    std::ofstream out(pipe, std::ios::binary);
    constexpr int kPieces = 10;
    for (int i = 0; i < kPieces; ++i) {
      out.write(bytes.data() + bytes.size() * i / kPieces,
                static_cast<std::streamsize>(bytes.size() * (i + 1) / kPieces - bytes.size() * i / kPieces));
      out.flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  Window w({pipe, last});
  Watch watch(w);
  w.Load();
  writer.join();

  EXPECT_TRUE(watch.SawTextMatching(Progress(pipe))) << watch.texts.join(" | ").toStdString();
  EXPECT_EQ(w.window.Session().Store().RecordCount(), 55);
  EXPECT_EQ(w.Status().toStdString(), last);
}

TEST(LongWork, ShortWorkShowsNoProgress) {
  TempDir dir;
  Window w({dir.Write("pass.kss", KissCapture(3))});
  Watch load_watch(w);
  w.Load();
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass.kss"));
  Watch export_watch(w);
  w.Trigger("WriteCSVFile");
  EXPECT_EQ(w.Status().toStdString(), dir.PathOf("pass.csv") + " has been written");
  for (const QStringList& texts : {load_watch.texts, export_watch.texts}) {
    EXPECT_FALSE(texts.join(" | ").contains("%")) << texts.join(" | ").toStdString();
  }
}

TEST(LongWork, NoLoadOrExportStartsWhileOneRuns) {
  TempDir dir;
  const std::string capture = dir.Write("pass.kss", KissCapture(3));
  Window w({capture});

  bool enabled_during_load = true;
  QTimer::singleShot(0, [&] {
    enabled_during_load = w.AnyWorkCommandEnabled();
    w.window.ExportCsv();  // as a shortcut or a second caller would start it
  });
  w.Load();
  EXPECT_FALSE(enabled_during_load);
  EXPECT_TRUE(w.AllWorkCommandsEnabled());
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("pass.csv")));

  bool enabled_during_export = true;
  QTimer::singleShot(0, [&] {
    enabled_during_export = w.AnyWorkCommandEnabled();
    w.window.SetFileChooser([](CaptureKind) -> QStringList {
      ADD_FAILURE() << "a load started during the export";
      return {};
    });
    w.window.LoadCaptureFiles(CaptureKind::kKiss);
  });
  w.Trigger("WriteCSVFile");
  EXPECT_FALSE(enabled_during_export);
  EXPECT_TRUE(w.AllWorkCommandsEnabled());
  EXPECT_EQ(w.window.Session().Store().RecordCount(), 3);

  // What the window wrote is the table the command writes.
  TempDir other;
  ExportCsvTable(other.PathOf("pass.kss"), ChannelTableNames(), w.window.Session().Store(), LocaleDecimalSeparator());
  EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), ReadFile(other.PathOf("pass.csv")));
}

TEST(LongWork, ClosingTheWindowMidExportEndsTheProgramAndKeepsTheEarlierFile) {
  for (const bool by_exit : {false, true}) {
    TempDir dir;
    const std::string earlier = "the table of an earlier load\r\n";
    dir.Write("pass.csv", earlier);
    Window w({dir.Write("pass.kss", KissCapture(20000))});
    w.Load();
    w.window.show();

    // The export starts from the program's event loop, as from the menu, and
    // the window closes at its first event pass.
    QTimer::singleShot(0, &w.window, [&] {
      QTimer::singleShot(0, &w.window, [&] { by_exit ? w.Trigger("MenuFileExit") : void(w.window.close()); });
      w.Trigger("WriteCSVFile");
    });
    bool ended_by_itself = true;
    QTimer hung;
    hung.setSingleShot(true);
    QObject::connect(&hung, &QTimer::timeout, [&] {
      ended_by_itself = false;
      QApplication::quit();
    });
    hung.start(30000);
    QApplication::exec();

    EXPECT_TRUE(ended_by_itself) << by_exit;
    EXPECT_FALSE(w.window.isVisible()) << by_exit;
    EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), earlier) << by_exit;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pass.csv", "pass.kss"})) << by_exit;
  }
}

}  // namespace
}  // namespace zk5
