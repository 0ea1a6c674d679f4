// Runs the zabrel-decode executable as a pipeline would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>

#include "core/channel_limits.h"
#include "export/csv_table.h"
#include "export/tlm_report.h"
#include "input/kiss_writer.h"
#include "tests/app/command_run.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

struct CommandResult {
  int exit_code;
  QByteArray out;
  QString err;
};

using fixtures::EnvironmentWithLocale;

// Runs zabrel-decode; `shell_setup` runs in a shell before it, when given,
// and `exec_prefix` stands before it on its command line.
CommandResult Decode(const QStringList& arguments, const QString& shell_setup = {},
                     const QProcessEnvironment& environment = EnvironmentWithLocale("C"),
                     const QString& exec_prefix = {}) {
  // With no shell setup and no prefix the executable runs directly. Otherwise bash runs the setup
  // and then execs the decoder, so the decoder replaces the shell and its exit code is the run's.
  // ZABREL_DECODE is bound to $0 and the arguments to $@, so paths with spaces or quotes reach it
  // unchanged instead of being spliced into the script text.
  const fixtures::CommandRun run =
      shell_setup.isEmpty() && exec_prefix.isEmpty()
          ? fixtures::RunCommand(arguments, ZABREL_DECODE, environment)
          : fixtures::RunCommand(
                QStringList{"-c", shell_setup + "; exec " + exec_prefix + " \"$0\" \"$@\"", ZABREL_DECODE} + arguments,
                "bash", environment);
  // Standard error becomes a QString so tests can search it with contains(); standard output stays
  // raw bytes for byte-for-byte comparisons.
  return {run.exit_code, run.out, QString::fromStdString(run.err)};
}

// The records of a JSON Lines output, checked for numbering along the way.
std::vector<TelemetryRecord> ParseJsonLines(const QByteArray& text) {
  std::vector<TelemetryRecord> records;
  // Records are numbered from 1, and each non-empty line must carry the number of its position. A
  // line skipped or repeated by the decoder shows up as a mismatch here, not only as a wrong
  // count.
  int expected_number = 1;
  for (const QByteArray& line : text.split('\n')) {
    // Splitting output that ends in '\n' leaves an empty last piece, so "a\nb\n" yields three
    // pieces of which two are parsed.
    if (line.isEmpty()) continue;
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(object["record"].toInt(), expected_number++);
    // A record is appended even when the line does not parse. A broken line then compares as zero
    // values against the expected record instead of silently shrinking the list.
    TelemetryRecord& record = records.emplace_back();
    const QJsonArray values = object["values"].toArray();
    EXPECT_EQ(values.size(), kChannelCount);
    // Values are taken by position, so index c of the JSON array must be channel c.
    for (int c = 0; c < kChannelCount; ++c) record.values[c] = values[c].toDouble();
    const QJsonArray curves = object["iv"].toArray();
    for (int k = 0; k < kIvCurveCount; ++k) {
      for (int p = 0; p < kIvPointCount; ++p) {
        // Each curve is an array of [x, y] pairs. Both are narrowed to float to match the stored
        // points, so equality with the directly decoded records is not spoiled by double rounding.
        const QJsonArray point = curves[k].toArray()[p].toArray();
        record.curves[k].points[p] = {static_cast<float>(point[0].toDouble()), static_cast<float>(point[1].toDouble())};
      }
    }
  }
  return records;
}

// Pairs the file handed to the executable with the records decoded in-process from the same
// frames. The expected side never goes through the executable's file reading.
struct Capture {
  std::string path;
  RecordStore expected;
};

// Forty housekeeping frames with two experiment frames each. The tests below count this as 40
// records per capture, and two captures give 80. The seed only makes captures differ from one
// another.
Capture WriteCapture(const TempDir& dir, const std::string& name, CaptureKind kind, std::uint32_t seed) {
  const GeneratedCapture generated =
      GenerateCapture({.kind = kind, .housekeeping_frames = 40, .experiments_per_housekeeping = 2, .seed = seed});
  Capture capture{dir.Write(name, generated.file_bytes), {}};
  // Expected records come from the generated frames, not from the file bytes. A fault in reading
  // KISS or hex text therefore shows as a difference rather than being reproduced on both sides.
  fixtures::DecodeFrames(generated.frames, capture.expected);
  return capture;
}

TEST(ZabrelDecode, WritesEveryRecordAsJsonLines) {
  // Both file formats must give the same JSON Lines for the same records.
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const Capture capture = WriteCapture(dir, "pass", kind, 9);
    const QString kind_option = kind == CaptureKind::kKiss ? "--kiss" : "--text";

    // "-" as the JSON path sends the lines to standard output, while the summary goes to standard
    // error.
    const CommandResult to_stdout = Decode({kind_option, "--json", "-", QString::fromStdString(capture.path)});
    EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err.toStdString();
    EXPECT_TRUE(to_stdout.err.contains("40 records")) << to_stdout.err.toStdString();
    fixtures::ExpectSameRecords(ParseJsonLines(to_stdout.out), fixtures::RecordsOf(capture.expected));

    const std::string json = dir.PathOf("out.json");
    const CommandResult to_file =
        Decode({kind_option, "--json", QString::fromStdString(json), QString::fromStdString(capture.path)});
    EXPECT_EQ(to_file.exit_code, 0);
    QFile file(QString::fromStdString(json));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Writing to a named file must produce exactly the bytes sent to standard output.
    EXPECT_EQ(file.readAll(), to_stdout.out);
  }
}

TEST(ZabrelDecode, MissingFileIsReportedAndTheOthersStillDecoded) {
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const Capture first = WriteCapture(dir, "a", kind, 1);
    const Capture second = WriteCapture(dir, "b", kind, 2);
    const CommandResult run =
        Decode({kind == CaptureKind::kKiss ? "--kiss" : "--text", "--json", "-", QString::fromStdString(first.path),
                QString::fromStdString(dir.PathOf("gone")), QString::fromStdString(second.path)});
    // A missing file is a run failure (exit 1), not a usage error (exit 2), and it does not stop
    // the files after it. Files "a" and "b" give 40 + 40 = 80 records from 2 of the 3 paths.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("gone could not be opened")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("80 records from 2 of 3 files")) << run.err.toStdString();
    EXPECT_EQ(ParseJsonLines(run.out).size(), 80u);
  }
}

TEST(ZabrelDecode, UnwritableOutputIsReported) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4);
  const CommandResult run = Decode({"--kiss", "--json", QString::fromStdString(dir.PathOf("no/such/folder.json")),
                                    QString::fromStdString(capture.path)});
  // An output path under a folder that does not exist fails when writing, so the exit code is 1
  // rather than 2.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("could not be written")) << run.err.toStdString();
}

TEST(ZabrelDecode, UsageErrors) {
  TempDir dir;
  const QString file = QString::fromStdString(WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4).path);
  // Each case must be refused before any decoding. The record number must lie within 1..40 for
  // this capture, so 0, 41 and "x" fail. A --limits file that cannot be read also counts as a
  // usage error.
  const QStringList cases[] = {
      {file},                      // no kind
      {"--kiss", "--text", file},  // two kinds
      {"--satnogs", "--kiss", file},
      {"--kiss"},                          // no file
      {"--kiss", "--bogus", file},         // unknown option
      {"--kiss", file, "--json"},          // option without its value
      {"--kiss", "--json", "", file},      // empty path
      {"--kiss", "--tlm", "r.tlm", file},  // report without its record
      {"--kiss", "--record", "1", file},   // record without a report
      {"--kiss", "--tlm", "r.tlm", "--record", "x", file},
      {"--kiss", "--tlm", "r.tlm", "--record", "41", file},  // the capture holds 40
      {"--kiss", "--tlm", "r.tlm", "--record", "0", file},
      {"--kiss", "--limits", QString::fromStdString(dir.PathOf("no-limits.ini")), file},
  };
  // For each refusal: exit code 2, usage text on standard error, and nothing on standard output.
  for (const QStringList& arguments : cases) {
    const CommandResult run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("Usage:")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
}

// Limits set around record 1's values: which channels of which records are
// out of limits, as the records' values say, on standard error and in JSON.
TEST(ZabrelDecode, LimitsNameTheChannelsOutOfLimitsOnStandardErrorAndInJson) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 6);
  // RecordAt is 1-based here, matching the "record" numbers in the JSON.
  const TelemetryRecord first = capture.expected.RecordAt(1);
  const std::string limits =
      dir.Write("limits.ini", "bus sys voltage = red_low " + std::to_string(first.values[3]) + "\n" +
                                  "OBC temp = yellow_high " + std::to_string(first.values[5] - 0.5) + ", red_high " +
                                  std::to_string(first.values[5] + 0.5) + "\n" + "no such channel = red_low 1\n");
  // The same file is read in-process, so the expected levels come from OutOfLimits rather than
  // from hand-worked thresholds. The dereference assumes the read succeeded.
  const LimitsTable table = *ReadLimitsFile(limits);
  const CommandResult run = Decode(
      {"--kiss", "--limits", QString::fromStdString(limits), "--json", "-", QString::fromStdString(capture.path)});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(
      run.err.contains(QString::fromStdString(limits + " ignored line 3: no channel is named \"no such channel\"")))
      << run.err.toStdString();

  // lines[r - 1] holds record r, as ParseJsonLines' numbering check elsewhere confirms.
  const QList<QByteArray> lines = run.out.split('\n');
  int reported = 0;
  for (int r = 1; r <= capture.expected.RecordCount(); ++r) {
    SCOPED_TRACE(r);
    const std::vector<ChannelLevel> expected = OutOfLimits(table, capture.expected.RecordAt(r));
    QJsonArray expected_json;
    QString expected_line = QString("record %1 out of limits: ").arg(r);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // A channel's name is looked up in ChannelTable by its index, as the executable is expected
      // to do.
      const QString name = QString::fromUtf8(ChannelTable[static_cast<std::size_t>(expected[i].channel)].name.data());
      const QString level = expected[i].level == LimitLevel::kRed ? "red" : "yellow";
      expected_json.append(QJsonObject{{"channel", expected[i].channel}, {"name", name}, {"level", level}});
      // The expected standard-error form is "record N out of limits: NAME LEVEL, NAME LEVEL", with
      // ", " only between entries.
      expected_line += (i > 0 ? ", " : "") + name + " " + level;
    }
    EXPECT_EQ(QJsonDocument::fromJson(lines[r - 1]).object()["limits"].toArray(), expected_json);
    // The line must appear exactly when the record has out-of-limits channels. The appended
    // newline keeps a longer line that merely starts with the expected text from counting.
    EXPECT_EQ(run.err.contains(expected_line + "\n"), !expected.empty()) << expected_line.toStdString();
    if (!expected.empty()) ++reported;
  }
  // At least one record flagged but not all of them, so the chosen limits really separate records
  // rather than passing trivially.
  EXPECT_GT(reported, 0);
  EXPECT_LT(reported, capture.expected.RecordCount());

  // Without --limits the lines are those with it, less their "limits" key.
  const CommandResult plain = Decode({"--kiss", "--json", "-", QString::fromStdString(capture.path)});
  EXPECT_FALSE(plain.out.contains("limits"));
  QByteArray stripped;
  for (const QByteArray& line : lines) {
    // Cutting each line at ",\"limits\":" and closing the object again assumes "limits" is the
    // last key of every line written with --limits.
    if (!line.isEmpty()) stripped += line.left(line.indexOf(",\"limits\":")) + "}\n";
  }
  EXPECT_EQ(plain.out, stripped);
}

TEST(ZabrelDecode, LiveUsageErrors) {
  TempDir dir;
  const QString file = QString::fromStdString(WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4).path);
  // Live sources cannot be combined with FILEs, --limits, text input or a second live source.
  // HOST:PORT needs a nonzero port, --duration must be a positive number, --idle-flush must not be
  // 0, and --record-to needs a path. Live-only options are refused without a live source.
  const QStringList cases[] = {
      {"--kiss-tcp", "127.0.0.1:8001", "--kiss", file},  // live and files mixed
      {"--kiss-tcp", "127.0.0.1:8001", file},
      {"--kiss-tcp", "127.0.0.1:8001", "--limits", file},  // limits are for FILEs
      {"--kiss-serial", "/dev/ttyUSB0", "--text"},
      {"--kiss-tcp", "127.0.0.1:8001", "--kiss-serial", "/dev/ttyUSB0"},
      {"--kiss-tcp", "127.0.0.1"},  // bad HOST:PORT
      {"--kiss-tcp", "127.0.0.1:0"},
      {"--kiss-tcp", "::1:8001"},
      {"--kiss-serial", "/dev/ttyUSB0:fast"},
      {"--kiss-tcp", "127.0.0.1:8001", "--duration", "0"},
      {"--kiss-tcp", "127.0.0.1:8001", "--duration", "-3"},
      {"--kiss-tcp", "127.0.0.1:8001", "--duration", "soon"},
      {"--kiss-tcp", "127.0.0.1:8001", "--idle-flush", "0"},
      {"--kiss-tcp", "127.0.0.1:8001", "--record-to", ""},
      {"--kiss", "--duration", "5", file},  // live options without a live source
      {"--kiss", "--record-to", "rec.kss", file},
  };
  // For each case: exit 2, usage text on standard error, and nothing on standard output.
  for (const QStringList& arguments : cases) {
    const CommandResult run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("Usage:")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A file that cannot be opened reads as "<missing>", so comparing it with real content fails
  // instead of matching an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

TEST(ZabrelDecode, WritesTheCsvTableAndTheReportAsTheWindowDoes) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 6);
  const CommandResult run =
      Decode({"--kiss", "--csv", QString::fromStdString(dir.PathOf("out.csv")), "--tlm",
              QString::fromStdString(dir.PathOf("out.tlm")), "--record", "3", QString::fromStdString(capture.path)});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();

  // The in-process export writes pass.csv beside the capture and serves as the reference for what
  // the executable wrote to out.csv.
  EXPECT_EQ(ExportCsvTable(capture.path, ChannelTableNames(), capture.expected, ".").StatusText(),
            dir.PathOf("pass.csv") + " has been written");
  EXPECT_EQ(ReadFile(dir.PathOf("out.csv")), ReadFile(dir.PathOf("pass.csv")));
  // The report for --record 3 must equal the report text built from record 3's panel rows.
  EXPECT_EQ(ReadFile(dir.PathOf("out.tlm")), TlmReportText(PanelRowsOf(capture.expected.RecordAt(3), ".")));
}

// With no output named, the table goes beside the last FILE. Its name drops everything from the
// first dot, so "b.2.kss" becomes "b.csv".
TEST(ZabrelDecode, WithoutAnOutputWritesTheCsvTableBesideTheLastFile) {
  TempDir dir;
  const Capture first = WriteCapture(dir, "a.1.kss", CaptureKind::kKiss, 1);
  const Capture last = WriteCapture(dir, "b.2.kss", CaptureKind::kKiss, 2);
  const CommandResult run = Decode({"--kiss", QString::fromStdString(first.path), QString::fromStdString(last.path)},
                                   {}, EnvironmentWithLocale("de_DE.UTF-8"));
  // The German locale in the environment is expected to change the table's decimal separator, not
  // only its messages.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.err.contains(QString::fromStdString(dir.PathOf("b.csv") + " has been written")))
      << run.err.toStdString();
  const std::string csv = ReadFile(dir.PathOf("b.csv"));
  // A header plus 2 × 40 records gives 81 line ends, so both files went into the one table.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 81);
  // ';' is the field separator and ',' the decimal separator under this locale; no '.' decimal may
  // remain.
  EXPECT_NE(csv.find(",00;"), std::string::npos);  // the German decimal separator
  EXPECT_EQ(csv.find(".00;"), std::string::npos);
}

TEST(ZabrelDecode, FailedExportKeepsTheEarlierFile) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 6);
  const std::string earlier = "an earlier table\r\n";
  dir.Write("pass.csv", earlier);
  // Files may not grow beyond one 512-byte block: the table's header alone is longer.
  const CommandResult run = Decode({"--kiss", QString::fromStdString(capture.path)}, "trap '' XFSZ; ulimit -f 1");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains(QString::fromStdString(dir.PathOf("pass.csv") + " could not be written")))
      << run.err.toStdString();
  // The earlier table must survive a write that failed part way.
  EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), earlier);
}

// Permissions do not hold back root: run the command as an ordinary user.
QString AsOrdinaryUser() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : ""; }

TEST(ZabrelDecode, ReadOnlyFolderClaimsNothingAndLosesNothing) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 6);
  const std::string earlier = "an earlier table\r\n";
  dir.Write("pass.csv", earlier);
  // The folder loses write permission for everyone, so no new file can be created in it, while
  // pass.csv itself keeps its own permissions.
  std::filesystem::permissions(dir.PathOf(""),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // The setup "true" keeps the bash script well formed when the prefix is empty or not: the script
  // reads "true; exec ..." and never starts with ";".
  const CommandResult run =
      Decode({"--kiss", QString::fromStdString(capture.path)}, "true", EnvironmentWithLocale("C"), AsOrdinaryUser());
  // Permissions are restored right after the run, before any check, so the temporary folder can
  // still be removed.
  std::filesystem::permissions(dir.PathOf(""), std::filesystem::perms::owner_all);
  // The decoder must report failure and must not claim the table was written, and the earlier
  // table must stay.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains(QString::fromStdString(dir.PathOf("pass.csv") + " could not be written")))
      << run.err.toStdString();
  EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), earlier);
}

TEST(ZabrelDecode, CaptureInAFolderWithoutReadPermission) {
  TempDir dir;
  std::filesystem::create_directories(dir.PathOf("locked"));
  const Capture capture = WriteCapture(dir, "locked/pass.kss", CaptureKind::kKiss, 6);
  // The outer folder is opened to everyone so a switched user can reach it; only "locked" is
  // closed.
  std::filesystem::permissions(dir.PathOf(""), std::filesystem::perms::all);
  // With no permissions on "locked", the capture inside cannot be opened by an ordinary user.
  std::filesystem::permissions(dir.PathOf("locked"), std::filesystem::perms::none);
  const CommandResult run = Decode({"--kiss", "--json", "-", QString::fromStdString(capture.path)}, "true",
                                   EnvironmentWithLocale("C"), AsOrdinaryUser());
  std::filesystem::permissions(dir.PathOf("locked"), std::filesystem::perms::owner_all);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("pass.kss could not be opened")) << run.err.toStdString();
  // No record was read, so nothing may reach standard output.
  EXPECT_TRUE(run.out.isEmpty());
}

// Records of a timestamped KISS capture: the second housekeeping frame has
// no timestamp before it.
constexpr std::int64_t kFirstTime = 1'765'588'893'000;  // 2025-12-13T01:21:33.000Z

std::string TimestampedCapture(const TempDir& dir) {
  // Three housekeeping frames with one experiment frame each give six frames. Housekeeping frames
  // sit at indices 0, 2 and 4.
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 3, .experiments_per_housekeeping = 1});
  std::string bytes;
  for (std::size_t i = 0; i < capture.frames.size(); ++i) {
    // Frame i is stamped kFirstTime + 999·i ms, except index 2, which gets no stamp. Record 3
    // takes index 4's stamp, 4 × 999 = 3996 ms after the first.
    if (i != 2) AppendKissTimestamp(kFirstTime + 999 * static_cast<std::int64_t>(i), bytes);
    bytes += KissFrame(capture.frames[i]);
  }
  return dir.Write("timed.kss", bytes);
}

TEST(ZabrelDecode, JsonLinesCarryTheReceptionTimes) {
  TempDir dir;
  const CommandResult kiss = Decode({"--kiss", "--json", "-", QString::fromStdString(TimestampedCapture(dir))});
  ASSERT_EQ(kiss.exit_code, 0) << kiss.err.toStdString();
  QStringList times;
  for (const QByteArray& line : kiss.out.split('\n')) {
    // A record without a time gives JSON null, which toString turns into the text "null" for the
    // comparison.
    if (!line.isEmpty()) times << QJsonDocument::fromJson(line).object()["time"].toString("null");
  }
  EXPECT_EQ(times, (QStringList{"2025-12-13T01:21:33.000Z", "null", "2025-12-13T01:21:36.996Z"}));

  const Capture text = WriteCapture(dir, "pass.txt", CaptureKind::kHexText, 3);
  const CommandResult hex = Decode({"--text", "--json", "-", QString::fromStdString(text.path)});
  // Hex-text captures carry no reception times, so every one of the 40 records has "time":null.
  EXPECT_EQ(hex.out.count(R"("time":null)"), 40);
}

// The table with times is the plain table with a first column in front.
TEST(ZabrelDecode, CsvTimesIsThePlainTableWithATimeColumn) {
  TempDir dir;
  const QString capture = QString::fromStdString(TimestampedCapture(dir));
  // The same timestamped capture is written once without and once with the time column, both to
  // standard output.
  const CommandResult plain = Decode({"--kiss", "--csv", "-", capture});
  const CommandResult timed = Decode({"--kiss", "--csv-times", "-", capture});
  ASSERT_EQ(timed.exit_code, 0) << timed.err.toStdString();
  const QList<QByteArray> plain_lines = plain.out.split('\n');
  const QList<QByteArray> timed_lines = timed.out.split('\n');
  // Splitting three records and a header on '\n' leaves a trailing empty piece, hence five.
  ASSERT_EQ(timed_lines.size(), 5);  // the header, three records, nothing after the last line end
  // Record 2 had no timestamp, so its time field is empty and only the separator precedes the
  // plain line.
  const QByteArray first_fields[] = {"time (UTC);", "2025-12-13T01:21:33.000Z;", ";", "2025-12-13T01:21:36.996Z;", ""};
  for (int i = 0; i < timed_lines.size(); ++i) {
    EXPECT_EQ(timed_lines[i], first_fields[i] + plain_lines[i]) << i;
  }
  EXPECT_FALSE(plain.out.contains("time"));

  const std::string both = dir.PathOf("both.csv");
  const CommandResult written = Decode({"--kiss", "--csv-times", QString::fromStdString(both), "--json",
                                        QString::fromStdString(dir.PathOf("both.json")), capture});
  EXPECT_EQ(written.exit_code, 0);
  EXPECT_EQ(ReadFile(both), timed.out.toStdString());
  // Naming a table output suppresses the default table beside the capture.
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("timed.csv")));  // an output was named: nothing beside the capture
}

TEST(ZabrelDecode, SatnogsExportsInTimeOrderWithDuplicatesDroppedAndCounted) {
  // Two housekeeping frames with one experiment each give four frames and two records.
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 1});
  auto line = [&](const char* time, std::size_t frame) {
    return std::string(time) + "|" + HexTextLine(capture.frames[frame], false) + "\n";
  };
  TempDir dir;
  // Newest first, the second record heard by two stations, one line damaged.
  const std::string export_text = line("2026-12-13 01:02:01", 3) + line("2026-12-13 01:02:00", 2) +
                                  line("2026-12-13 01:02:05", 2) + line("2026-12-13 01:00:01", 1) +
                                  "2026-12-13 01:00:00|ZZ\n" + line("2026-12-13 01:00:00", 0);
  const QString path = QString::fromStdString(dir.Write("99999-1-20261213T010000Z-day.csv", export_text));
  const CommandResult run = Decode({"--satnogs", "--json", "-", path});
  ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
  // Six lines give 4 frames decoded, 1 duplicate dropped and 1 malformed line skipped.
  EXPECT_TRUE(
      run.err.contains("2 records from 1 of 1 files, 4 frames decoded, 1 duplicate dropped, 1 malformed line skipped"))
      << run.err.toStdString();
  RecordStore expected;
  fixtures::DecodeFrames(capture.frames, expected);
  fixtures::ExpectSameRecords(ParseJsonLines(run.out), fixtures::RecordsOf(expected));
  EXPECT_TRUE(run.out.contains(R"({"record":1,"time":"2026-12-13T01:00:00.000Z",)"));
  EXPECT_TRUE(run.out.contains(R"({"record":2,"time":"2026-12-13T01:02:00.000Z",)"));
}

// A SatNOGS export is a "*.csv": the table goes beside it, the frames stay.
TEST(ZabrelDecode, TheTableNeverReplacesAFileItWasDecodedFrom) {
  TempDir dir;
  // Two housekeeping frames with no experiments give two records.
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 0});
  const std::string frames = "2026-12-13 01:00:00|" + HexTextLine(capture.frames[0], false) + "\n" +
                             "2026-12-13 01:00:10|" + HexTextLine(capture.frames[1], false) + "\n";
  // The input itself is named "pass.csv", so the default table name would collide with it; the
  // table is written as "pass_table.csv" instead.
  const std::string path = dir.Write("pass.csv", frames);
  const CommandResult run = Decode({"--satnogs", QString::fromStdString(path)});
  EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromStdString(dir.PathOf("pass_table.csv") + " has been written")))
      << run.err.toStdString();
  EXPECT_EQ(ReadFile(path), frames);
  const std::string table = ReadFile(dir.PathOf("pass_table.csv"));
  // A header plus two records gives 3 line ends.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);

  // An output named as one of the FILEs is refused before anything is read.
  for (const char* option : {"--csv", "--csv-times", "--json", "--influx"}) {
    const CommandResult refused =
        Decode({"--satnogs", option, QString::fromStdString(path), QString::fromStdString(path)});
    EXPECT_EQ(refused.exit_code, 2) << option;
    EXPECT_TRUE(refused.err.contains("is one of the FILEs read")) << refused.err.toStdString();
    EXPECT_EQ(ReadFile(path), frames) << option;
  }
}

// Nothing was read, so there is nothing to write: no empty table appears.
TEST(ZabrelDecode, NoFileReadWritesNothing) {
  TempDir dir;
  // The only FILE does not exist, so no record is read.
  const CommandResult run = Decode({"--kiss", QString::fromStdString(dir.PathOf("gone.kss"))});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("no FILE could be read: nothing written")) << run.err.toStdString();
  // The temporary folder stays empty, so not even an empty table was created.
  EXPECT_TRUE(dir.Names().empty());
}

// Lines of a limits file are quoted escaped and shortened: a terminal shows
// them, never acts on them.
TEST(ZabrelDecode, LinesOfFilesReachTheTerminalEscapedAndShort) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 1);
  // Control bytes followed by a million characters form a channel name that must be neither passed
  // through raw nor echoed in full.
  const std::string hostile_name = "\x1b]0;owned\x07\x1b[2J" + std::string(1'000'000, 'x');
  const std::string limits = dir.Write("limits.ini", hostile_name + " = red_low 1\n");
  const CommandResult run = Decode(
      {"--kiss", "--json", "-", "--limits", QString::fromStdString(limits), QString::fromStdString(capture.path)});
  EXPECT_EQ(run.exit_code, 0);
  // Neither ESC nor BEL may reach standard error as raw bytes; they appear as \x1B and \x07
  // escapes.
  EXPECT_FALSE(run.err.contains('\x1b'));
  EXPECT_FALSE(run.err.contains('\x07'));
  EXPECT_TRUE(run.err.contains(R"(line 1: no channel is named "\x1B]0;owned\x07\x1B[2Jxxxx)")) << run.err.toStdString();
  // The million-character name is shortened, so the whole of standard error stays under 1000
  // characters.
  EXPECT_LT(run.err.size(), 1000);
}

// The repository's copies of the descriptions are what the command writes,
// byte for byte; a standard output that takes nothing fails the run;
// --describe goes alone.
TEST(ZabrelDecode, DescribeWritesTheRepositoryCopies) {
  // Each --describe topic is paired with the file in the source tree that must equal its output.
  for (const auto& [what, copy] :
       {std::pair{"kaitai", "docs/zabrel_k5.ksy"}, std::pair{"channels", "docs/channels.md"}}) {
    const CommandResult run = Decode({"--describe", what});
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    // A successful describe writes nothing to standard error.
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    QFile file(QString(ZK5_SOURCE_DIR "/") + copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copy;
    // On mismatch the message gives the command that rewrites the repository copy.
    EXPECT_EQ(run.out, file.readAll()) << "write it anew: zabrel-decode --describe " << what << " > " << copy;
  }

  // Writes to /dev/full fail, so the decoder must notice the failed standard output and exit 1.
  const CommandResult full_disk = Decode({"--describe", "channels"}, "exec >/dev/full");
  EXPECT_EQ(full_disk.exit_code, 1);
  EXPECT_TRUE(full_disk.err.contains("standard output could not be written")) << full_disk.err.toStdString();

  TempDir dir;
  const QString file = QString::fromStdString(WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4).path);
  // --describe needs exactly one known topic and takes no FILE, input kind or output alongside it.
  const QStringList cases[] = {
      {"--describe"},
      {"--describe", "python"},
      {"--describe", "kaitai", file},
      {"--describe", "channels", "--kiss", file},
      {"--describe", "kaitai", "--json", "-"},
  };
  // For each case: exit 2, usage text on standard error, and nothing on standard output.
  for (const QStringList& arguments : cases) {
    const CommandResult run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("Usage:")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << arguments.join(' ').toStdString();
  }
}

TEST(ZabrelDecode, HelpAndVersion) {
  // Help text goes to standard output with exit 0 and must mention both file and live KISS
  // options.
  const CommandResult help = Decode({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("--kiss"));
  EXPECT_TRUE(help.out.contains("--kiss-tcp"));
  const CommandResult version = Decode({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // The version line starts with the program name and a space.
  EXPECT_TRUE(version.out.startsWith("zabrel-decode "));
}

}  // namespace
}  // namespace zk5
