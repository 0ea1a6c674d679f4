// zabrel-decode with an archive: adding captures and live runs to it, a kill
// or a full disk in the middle of an import, decoding it, its pass list.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "archive/archive.h"
#include "input/satnogs_db_fetch.h"
#include "tests/app/command_run.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "tools/peers/satnogs_db_server.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::CommandRun;
using fixtures::TempDir;

// This is the reception time of the first generated frame in milliseconds, as FormatUtcTime takes
// it. Later captures start one hour after it.
constexpr std::int64_t kFirstReception = 1'797'000'000'000;  // 2026-12-13T...

// The run of zabrel-decode (or of `program`), in the C locale.
CommandRun Decode(const QStringList& arguments, const QString& program = ZABREL_DECODE,
                  const QProcessEnvironment& environment = fixtures::EnvironmentWithLocale()) {
  return fixtures::RunCommand(arguments, program, environment);
}

// The helper lets the message checks below read as plain substring tests.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// With one experiment frame per record, n records make 2n frames, one second apart from first_ms.
// Twenty records therefore make the 40 frames in the first import message.
std::string TimedKiss(const TempDir& dir, const std::string& name, int records, std::uint32_t seed,
                      std::int64_t first_ms = kFirstReception) {
  return dir.Write(name, GenerateCapture({.housekeeping_frames = records,
                                          .experiments_per_housekeeping = 1,
                                          .seed = seed,
                                          .first_reception_ms = first_ms})
                             .file_bytes);
}

// The records an archive holds, read by the library as the window will.
int RecordsIn(const std::string& path) {
  // When the archive cannot be opened, the open error fails the test and -1 is returned. A failed
  // read is flagged, but the count read so far is still returned.
  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(path, error);
  EXPECT_FALSE(error) << ArchiveErrorText(error);
  if (!archive) return -1;
  RecordStore store;
  EXPECT_FALSE(archive->ReadAll(store));
  return store.RecordCount();
}

// The CSV table of a file run, without its header line.
QByteArray TableLines(const QStringList& arguments) {
  // Dropping the header lets two file runs be joined and compared with the single table that the
  // archive run prints.
  const QByteArray table = fixtures::DecodeOutput(arguments);
  return table.mid(table.indexOf('\n') + 1);
}

TEST(ArchiveCommand, AddsCapturesOnceAndDecodesThemAsOneBatch) {
  TempDir dir;
  // A copy of the program with its own conf.ini, whose station name appears in the pass list
  // below.
  const QString program = fixtures::ProgramWithConfIni(dir.PathOf("bin"), "STATION = DK0XY\n");
  const QString db = QString::fromStdString(dir.PathOf("station.zk5"));
  const QString kiss = QString::fromStdString(TimedKiss(dir, "pass.kss", 20, 1));
  // A hex-text capture carries no times, so all ten of its frames count as without a time.
  const QString text = QString::fromStdString(dir.Write(
      "old.txt", GenerateCapture({.kind = CaptureKind::kHexText, .housekeeping_frames = 5, .seed = 2}).file_bytes));
  // Another station heard the first five frames of the pass, in the same seconds.
  const GeneratedCapture heard = GenerateCapture({.housekeeping_frames = 20, .seed = 1});
  std::string export_lines;
  for (std::size_t f = 0; f < 5; ++f) {
    // Each export line holds a time to the second, a bar and the frame in hex, with the five
    // frames one second apart.
    export_lines += FormatUtcTime(kFirstReception + static_cast<std::int64_t>(f) * 1000, ' ').substr(0, 19) + "|" +
                    HexTextLine(heard.frames[f], false) + "\n";
  }
  // The final "garbage" line is what produces the "1 malformed line skipped" in the expected
  // message.
  const QString satnogs = QString::fromStdString(dir.Write("export.csv", export_lines + "garbage\n"));

  const struct {
    QStringList arguments;
    std::string said;
  } imports[] = {
      {{"--kiss", kiss}, "40 frames added, 0 already there, 0 without a time"},
      {{"--text", text}, "10 frames added, 0 already there, 10 without a time"},
      {{"--satnogs", satnogs}, "5 frames added, 0 already there, 0 without a time, 1 malformed line skipped"},
      {{"--kiss", kiss, "--text", text}, ""},  // two kinds: a usage error
      {{"--text", text}, "0 frames added, 10 already there, 0 without a time"},
      {{"--kiss", kiss}, "0 frames added, 40 already there, 0 without a time"},
  };
  // The imports run in order. The last two repeat earlier ones, so every frame is already there
  // and none is counted as without a time.
  for (const auto& import : imports) {
    const CommandRun run = Decode(QStringList{"--archive", db} + import.arguments, program);
    if (import.said.empty()) {
      EXPECT_EQ(run.exit_code, 2) << run.err;
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A successful import prints exactly one line, on standard error.
    EXPECT_EQ(run.err, "zabrel-decode: " + import.said + "\n");
  }

  const CommandRun all = Decode({"--archive", db, "--csv", "-"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  // The archive lists the timed KISS records first and the untimed text records after them. The
  // total of 25 records is 20 plus 5, so the SatNOGS frames add no record of their own.
  EXPECT_EQ(all.out.mid(all.out.indexOf('\n') + 1),
            TableLines({"--kiss", "--csv", "-", kiss}) + TableLines({"--text", "--csv", "-", text}));
  EXPECT_EQ(all.err, "zabrel-decode: 25 records from the archive " + db.toStdString() + "\n");

  // Records 4 to 6: received from 6 s to 11.5 s after the first.
  const CommandRun range = Decode({"--archive", db, "--csv-times", "-", "--from",
                                   QString::fromStdString(FormatUtcTime(kFirstReception + 6000)), "--to",
                                   QString::fromStdString(FormatUtcTime(kFirstReception + 11'500))});
  ASSERT_EQ(range.exit_code, 0) << range.err;
  const QList<QByteArray> lines = range.out.split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[1].startsWith(FormatUtcTime(kFirstReception + 6000).c_str()));
  EXPECT_TRUE(lines[3].startsWith(FormatUtcTime(kFirstReception + 10'000).c_str()));

  // The pass list has one timed pass of 39 s, built from the KISS capture and the export together,
  // and one untimed entry for the text capture. The untimed entry has empty times and names the
  // capture path.
  const CommandRun passes = Decode({"--archive", db, "--passes"});
  ASSERT_EQ(passes.exit_code, 0) << passes.err;
  EXPECT_EQ(passes.out.toStdString(),
            (QByteArray("start (UTC);end (UTC);duration (s);frames;records;stations;sources;capture;\r\n") +
             FormatUtcTime(kFirstReception).c_str() + ";" + FormatUtcTime(kFirstReception + 39'000).c_str() +
             ";39;40;20;unknown, DK0XY;KISS capture, SatNOGS export;;\r\n" + ";;;10;5;DK0XY;hex-text capture;" +
             text.toUtf8() + ";\r\n")
                .toStdString());
}

TEST(ArchiveCommand, UsageErrors) {
  TempDir dir;
  const QString db = QString::fromStdString(dir.PathOf("a.zk5"));
  const QString kiss = QString::fromStdString(TimedKiss(dir, "pass.kss", 2, 1));
  // The archive is filled first so that the failed runs below can be shown to leave its two
  // records untouched.
  ASSERT_EQ(Decode({"--archive", db, "--kiss", kiss}).exit_code, 0);
  const QStringList cases[] = {
      {"--kiss", "--from", "2026-12-13T01:02:03Z", kiss},  // a range without the archive
      {"--kiss", "--passes", kiss},                        // passes without the archive
      {"--archive", db, "--kiss", "--json", "-", kiss},    // adding writes nothing else
      {"--archive", db, "--kiss", "--from", "2026-12-13T01:02:03Z", kiss},
      {"--archive", db, "--kiss"},  // adding without a kind would decode
      {"--archive", db, "--passes", "--json", "-"},
      {"--archive", db, "--from", "2026-12-13 01:02:03"},  // not ISO 8601 UTC
      {"--archive", db, "--from", "2026-12-13T02:00:00Z", "--to", "2026-12-13T01:00:00Z"},
      {"--archive", db, "--json", db},  // would replace the archive
      {"--archive", "", "--json", "-"},
      {"--archive", db, "--mqtt", "mqtt://127.0.0.1:1883"},  // reading the archive publishes nothing
      {"--archive", db, "--kiss", "--mqtt", "mqtt://127.0.0.1:1883", kiss},
  };
  for (const QStringList& arguments : cases) {
    const CommandRun run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString() << run.err;
    EXPECT_TRUE(Contains(run.err, "Usage:")) << run.err;
  }
  EXPECT_EQ(RecordsIn(db.toStdString()), 2);

  // Reading an archive that does not exist exits with 1, not 2, and does not create the file.
  const CommandRun missing = Decode({"--archive", QString::fromStdString(dir.PathOf("none.zk5")), "--csv", "-"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(Contains(missing.err, "none.zk5 could not be opened")) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("none.zk5")));
}

// An archive that cannot be used is said, exits with 1 and is left as it was.
TEST(ArchiveCommand, ArchivesThatCannotBeUsed) {
  TempDir dir;
  const QString kiss = QString::fromStdString(TimedKiss(dir, "pass.kss", 3, 1));
  // The text is longer than SQLite's 100-byte header, so it is rejected for its content rather
  // than for being short.
  const std::string notes = "not an archive, and longer than a hundred bytes of it: " + std::string(200, 'x');
  const std::string text = dir.Write("notes.txt", notes);
  sqlite3* foreign = nullptr;
  const std::string foreign_path = dir.PathOf("foreign.db");
  // This is a valid SQLite database, but its only table is unrelated to an archive.
  sqlite3_open(foreign_path.c_str(), &foreign);
  sqlite3_exec(foreign, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
  sqlite3_close(foreign);
  for (const std::string& path : {text, foreign_path}) {
    for (const QStringList& arguments :
         {QStringList{"--kiss", kiss}, QStringList{"--csv", "-"}, QStringList{"--passes"}}) {
      const CommandRun run = Decode(QStringList{"--archive", QString::fromStdString(path)} + arguments);
      EXPECT_EQ(run.exit_code, 1) << run.err;
      EXPECT_TRUE(Contains(run.err, "the archive " + path + " is not a Zabrel-K5 archive")) << run.err;
    }
  }
  EXPECT_EQ(fixtures::ReadWholeFile(text).toStdString(), notes);

  const QString db = QString::fromStdString(dir.PathOf("station.zk5"));
  ASSERT_EQ(Decode({"--archive", db, "--kiss", kiss}).exit_code, 0);
  // A missing input exits with 1, yet the other file is still imported. Its six frames are already
  // there from the previous import.
  const CommandRun missing = Decode({"--archive", db, "--kiss", QString::fromStdString(dir.PathOf("gone.kss")), kiss});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(Contains(missing.err, "gone.kss could not be opened")) << missing.err;
  EXPECT_TRUE(Contains(missing.err, "0 frames added, 6 already there")) << missing.err;

  // Another program in the middle of writing it.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(db.toStdString().c_str(), &writer), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock and holds it until the rollback, so the import
  // cannot write.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const CommandRun locked =
      Decode({"--archive", db, "--kiss",
              QString::fromStdString(TimedKiss(dir, "next.kss", 3, 2, kFirstReception + 3'600'000))});
  EXPECT_EQ(locked.exit_code, 1);
  EXPECT_TRUE(Contains(locked.err, "is locked by another program writing it: nothing of")) << locked.err;
  // While the lock is held, reading the archive still works.
  const CommandRun read_meanwhile = Decode({"--archive", db, "--csv", "-"});
  EXPECT_EQ(read_meanwhile.exit_code, 0) << read_meanwhile.err;
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  // After the rollback the archive still has only its first three records, so the locked import
  // added nothing.
  EXPECT_EQ(RecordsIn(db.toStdString()), 3);
}

// A full disk in the middle of an import: nothing of it is added, what was
// there stays, and the import goes through once there is room.
TEST(ArchiveCommand, FullDiskAddsNothingOfTheImport) {
  TempDir dir;
  // The disk is a 16 MiB filesystem of its own. The test is skipped where it cannot be mounted.
  peers::SmallTmpfs disk(dir.PathOf("disk"), 16 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const QString db = QString::fromStdString(disk.PathOf("station.zk5"));
  ASSERT_EQ(Decode({"--archive", db, "--kiss", QString::fromStdString(TimedKiss(dir, "first.kss", 10, 1))}).exit_code,
            0);
  // The large capture starts an hour after the first one, so its frames are new to the archive.
  const QString large = QString::fromStdString(TimedKiss(dir, "large.kss", 20'000, 2, kFirstReception + 3'600'000));
  disk.Fill(512 * 1024);
  const CommandRun full = Decode({"--archive", db, "--kiss", large});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_TRUE(Contains(full.err, "the archive " + db.toStdString() + " cannot grow: the disk is full: nothing of " +
                                     large.toStdString() + " added"))
      << full.err;
  EXPECT_TRUE(Contains(full.err, "0 frames added")) << full.err;
  // The failed import leaves the archive with exactly the ten records that were already there.
  EXPECT_EQ(RecordsIn(db.toStdString()), 10);

  disk.Free();
  const CommandRun again = Decode({"--archive", db, "--kiss", large});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  // Once there is room, the same file adds all 20,000 records.
  EXPECT_EQ(RecordsIn(db.toStdString()), 20'010);
}

// Killed at any moment, an import has added all of its file or nothing; run
// again, it adds what is missing.
TEST(ArchiveCommand, KilledImportLeavesTheArchiveWithAllOrNothingOfIt) {
  TempDir dir;
  const QString db = QString::fromStdString(dir.PathOf("station.zk5"));
  ASSERT_EQ(Decode({"--archive", db, "--kiss", QString::fromStdString(TimedKiss(dir, "first.kss", 10, 1))}).exit_code,
            0);
  // The capture is this large so that the import is still running at one of the kill times below.
  constexpr int kRecords = 150'000;
  const QString large = QString::fromStdString(TimedKiss(dir, "large.kss", kRecords, 2, kFirstReception + 3'600'000));
  bool killed_midway = false;
  // The kill times grow until an import has finished, and every kill must leave either none or all
  // of the file.
  for (const int after_ms : {20, 80, 200, 400, 700, 1200}) {
    QProcess process;
    process.start(ZABREL_DECODE, {"--archive", db, "--kiss", large});
    ASSERT_TRUE(process.waitForStarted());
    QTest::qWait(after_ms);
    const bool running = process.state() == QProcess::Running;
    process.kill();  // SIGKILL
    process.waitForFinished();
    // Recording whether the process was still running at a kill ensures at least one kill landed
    // in the middle of an import.
    killed_midway = killed_midway || running;
    const int records = RecordsIn(db.toStdString());
    EXPECT_TRUE(records == 10 || records == 10 + kRecords) << after_ms << " ms: " << records;
    if (records == 10 + kRecords) break;
  }
  EXPECT_TRUE(killed_midway);
  // The final run adds whatever is missing, whichever way the kills left the archive.
  const CommandRun again = Decode({"--archive", db, "--kiss", large});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(RecordsIn(db.toStdString()), 10 + kRecords);
}

// The passes of the archive at `path`, empty when it cannot be read.
std::vector<Pass> PassesIn(const std::string& path) {
  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(path, error);
  std::vector<Pass> passes;
  // If the archive cannot be opened, the open error remains and fails the test, and the list stays
  // empty.
  if (archive) error = archive->Passes(passes);
  EXPECT_FALSE(error) << ArchiveErrorText(error);
  return passes;
}

// A live run adds each frame as it arrives: killed, it has lost none it
// received.
TEST(ArchiveCommand, LiveRunAddsEveryFrameAsItArrives) {
  TempDir dir;
  const std::string db = dir.PathOf("station.zk5");
  const QString program = fixtures::ProgramWithConfIni(dir.PathOf("bin"), "CALLSIGN = DL1AB\n");
  fixtures::LoopbackTnc tnc;
  fixtures::LiveCommand command({"--kiss-tcp", tnc.Address(), "--archive", QString::fromStdString(db)}, program);
  ASSERT_TRUE(tnc.WaitForClient());
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 8, .seed = 5});
  tnc.Send(QByteArray::fromStdString(capture.file_bytes));
  // The eighth record is there with its housekeeping frame; its experiment
  // frame may be a moment behind.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<Pass> passes = PassesIn(db);
        return passes.size() == 1 && passes[0].frames == 16;
      },
      fixtures::kWaitMs))
      << command.Err();
  // SIGKILL gives the process no chance to shut down, so every frame counted afterwards must have
  // been written as it arrived.
  EXPECT_EQ(command.Stop(SIGKILL), -1);

  const std::vector<Pass> passes = PassesIn(db);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(RecordsIn(db), 8);
  EXPECT_EQ(passes[0].frames, 16);
  // The station comes from the program's conf.ini, and the source is named "live run".
  EXPECT_EQ(passes[0].stations, std::vector<std::string>{"DL1AB"});
  EXPECT_EQ(passes[0].sources, std::vector<std::string>{"live run"});
}

// This is the token that the test server accepts. No run may print it.
constexpr char kDbToken[] = "f00dfeed0123456789abcdef0123456789abcdef";

// Six records heard by a SatNOGS station a minute apart, newest first as the
// DB lists them.
std::vector<QJsonValue> DbItems(const GeneratedCapture& capture) {
  std::vector<QJsonValue> items;
  // The loop runs from the last frame down to the first. Frame i is timestamped i minutes after
  // kFirstReception.
  for (int i = static_cast<int>(capture.frames.size()) - 1; i >= 0; --i) {
    const auto& frame = capture.frames[i];
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(frame.data()), frame.size()).toHex().toUpper();
    items.push_back(QJsonObject{{"frame", QString::fromLatin1(hex)},
                                {"timestamp", QString::fromStdString(FormatUtcTime(kFirstReception + i * 60'000))},
                                {"observer", "ann"},
                                {"station_id", 7}});
  }
  return items;
}

// The fetch fills the archive page by page through a refusal and a server
// error; fetched again, it asks only from the newest frame it took and adds
// nothing twice; a token the DB refuses ends it with a message that never
// holds a token.
TEST(ArchiveCommand, FetchesTheSatnogsDbsFramesIntoTheArchive) {
  TempDir dir;
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 6, .experiments_per_housekeeping = 0, .seed = 4});
  peers::SatnogsDbServer server(kDbToken, "99999", DbItems(capture), 4);
  ASSERT_TRUE(server.IsListening());
  const QString program = fixtures::ProgramWithConfIni(
      dir.PathOf("bin"), "NORAD_ID = 99999\nSATNOGS_DB_URL = " + server.Url().toStdString() + "\n");
  const QString db = QString::fromStdString(dir.PathOf("station.zk5"));
  QProcessEnvironment environment = fixtures::EnvironmentWithLocale();
  environment.insert("ZABRELK5_SATNOGS_DB_TOKEN", kDbToken);

  // The first request is refused as too many requests and the third fails with a server error, yet
  // the run still ends with all six frames in two pages.
  server.SetFaults(
      {peers::SatnogsDbFault::kTooManyRequests, peers::SatnogsDbFault::kNone, peers::SatnogsDbFault::kServerError});
  const CommandRun first = Decode({"--archive", db, "--fetch-satnogs-db"}, program, environment);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(Contains(first.err, "6 frames fetched in 2 pages: 6 frames added, 0 already there, 0 without a time"))
      << first.err;
  EXPECT_EQ(RecordsIn(db.toStdString()), 6);

  const std::size_t asked_before = server.Requests().size();
  const CommandRun again = Decode({"--archive", db, "--fetch-satnogs-db"}, program, environment);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  // The second fetch's first request starts at the time of the newest frame, the one at five
  // minutes. That frame comes back and counts as already there.
  ASSERT_GT(server.Requests().size(), asked_before);
  EXPECT_EQ(server.Requests()[asked_before].query.queryItemValue("start").toStdString(),
            IsoUtcSecond(kFirstReception + 5 * 60'000));
  EXPECT_TRUE(Contains(again.err, "0 frames added, 1 already there")) << again.err;
  EXPECT_EQ(RecordsIn(db.toStdString()), 6);

  // With a token the server refuses, the run exits with 1 and names the 401 status.
  environment.insert("ZABRELK5_SATNOGS_DB_TOKEN", "wrong0123456789");
  const CommandRun refused = Decode({"--archive", db, "--fetch-satnogs-db"}, program, environment);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(Contains(refused.err, "401")) << refused.err;
  // None of the three runs' messages contains either token.
  for (const CommandRun* run : {&first, &again, &refused}) {
    EXPECT_FALSE(Contains(run->err, kDbToken)) << run->err;
    EXPECT_FALSE(Contains(run->err, "wrong0123456789")) << run->err;
  }
}

}  // namespace
}  // namespace zk5
