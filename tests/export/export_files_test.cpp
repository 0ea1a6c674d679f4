/*
 * Tests the CSV table and TLM report exports end to end. Record stores are built from fixture
 * frames through DecodeHousekeeping and written into temporary folders, and the files are read
 * back and compared byte for byte with a table assembled in one piece. A recording listener
 * captures the progress reports and can ask for a stop, so the tests can check that a stopped or
 * failed export leaves an earlier file as it was and no other file behind. Further cases cover CR
 * LF endings, both decimal separators, a missing input path, unwritable folders, a full disk,
 * names that clash with batch files, the report's fixed columns and PadRight.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

#include "core/housekeeping_decoder.h"
#include "export/csv_table.h"
#include "export/number_format.h"
#include "export/tlm_report.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Splits on CR LF only. A tail without a final CR LF fails the expectation and is dropped, and
// empty text gives no lines, so a trailing terminator never yields an extra empty line.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "the last line must end with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// An unreadable file gives "<missing>" rather than an empty string, so it can never match an
// expected empty or short content by accident.
std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// The first two records come from frames filled with 0 and 100, and the third from a frame filled
// with 200 whose channel bytes are set. The channel 3 value of 168 x 0.049 = 8.232 is what the
// tests expect written as 8.23.
RecordStore ThreeRecords() {
  RecordStore store;
  for (int r = 0; r < 2; ++r) DecodeHousekeeping(fixtures::FrameFilledWith(static_cast<std::uint8_t>(r * 100)), store);
  FrameBytes third = fixtures::FrameFilledWith(200);
  third.Set(17, 12);  // channel 0: 12
  third.Set(18, 0);
  third.Set(19, 0x80);  // channel 1: 3456
  third.Set(20, 0x0D);
  third.Set(21, 7 * 4);  // channel 2: 7, from bits 2-13
  third.Set(22, 0);
  third.Set(43, 168);  // channel 3: 168 x 0.049 V
  DecodeHousekeeping(third, store);
  return store;
}

// Records with values that differ from record to record and channel to channel.
RecordStore ManyRecords(int count) {
  // Records are numbered from 1. The fill byte r * 37 wraps modulo 256 through the cast, and
  // channel 1 takes r as a low byte at 19 and a high byte at 20.
  RecordStore store;
  for (int r = 1; r <= count; ++r) {
    FrameBytes frame = fixtures::FrameFilledWith(static_cast<std::uint8_t>(r * 37));
    frame.Set(19, static_cast<std::uint8_t>(r & 0xFF));  // channel 1 holds r
    frame.Set(20, static_cast<std::uint8_t>(r >> 8));
    DecodeHousekeeping(frame, store);
  }
  return store;
}

// The table built in one piece, as a single write of the whole text gives it.
std::string WholeTable(const RecordStore& store, std::string_view separator) {
  // Every header name and every value is followed by ";", the last one included, and every line,
  // the header too, ends in CR LF.
  std::string text;
  for (const std::string& name : ChannelTableNames()) text += name + ";";
  text += "\r\n";
  for (int r = 1; r <= store.RecordCount(); ++r) {
    for (const double value : store.RecordAt(r).values) text += FormatFixed2(value, separator) + ";";
    text += "\r\n";
  }
  return text;
}

// Remembers every report of an export, and asks it to stop after a number of them.
class RecordingExportListener : public ExportListener {
 public:
  // Each call is stored as a (written, total) pair in call order.
  void RecordsWritten(int written, int total) override { reports.emplace_back(written, total); }
  // With stop_after empty it never asks to stop. With 0 it asks before any report has come, and
  // otherwise once that many reports are in.
  bool StopRequested() const override { return stop_after && reports.size() >= *stop_after; }

  std::vector<std::pair<int, int>> reports;
  std::optional<std::size_t> stop_after;
};

// With 3000 records the export must report at least 20 times, so it writes in blocks. Even 0
// records gives one report, (0, 0). Each report carries the full total, and the written counts
// rise strictly.
TEST(WriteCsvTable, BlockByBlockWritesTheWholeTableAndReportsEachBlock) {
  const struct {
    int records;
    std::string_view separator;
    std::size_t least_reports;
  } cases[] = {{0, ".", 1}, {1, ",", 1}, {3000, ".", 20}, {3000, ",", 20}};
  for (const auto& c : cases) {
    TempDir dir;
    const RecordStore store = ManyRecords(c.records);
    RecordingExportListener listener;
    OutputFile output(dir.PathOf("table.csv"));
    EXPECT_TRUE(WriteCsvTable(ChannelTableNames(), store, c.separator, output, listener));
    // The file is compared only after Commit succeeds.
    ASSERT_TRUE(output.Commit());

    EXPECT_EQ(ReadFile(dir.PathOf("table.csv")), WholeTable(store, c.separator)) << c.records;
    ASSERT_GE(listener.reports.size(), c.least_reports) << c.records;
    EXPECT_EQ(listener.reports.back(), std::make_pair(c.records, c.records));
    for (const auto& [written, total] : listener.reports) EXPECT_EQ(total, c.records);
    for (std::size_t i = 1; i < listener.reports.size(); ++i) {
      EXPECT_GT(listener.reports[i].first, listener.reports[i - 1].first) << i;
    }
  }
}

TEST(ExportCsvTable, ListenerFollowsTheExportToItsEnd) {
  TempDir dir;
  const RecordStore store = ManyRecords(3000);
  RecordingExportListener listener;
  EXPECT_EQ(ExportCsvTable(dir.PathOf("pass.kss"), ChannelTableNames(), store, ".", listener).StatusText(),
            dir.PathOf("pass.csv") + " has been written");
  EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), WholeTable(store, "."));
  ASSERT_FALSE(listener.reports.empty());
  EXPECT_EQ(listener.reports.back(), std::make_pair(3000, 3000));
}

// stop_after = 0 stops the 20000-record export before its first block. The status then gives no
// reason. The earlier pass.csv must be unchanged, and the folder must hold no file besides the two
// written by the test.
TEST(ExportCsvTable, StoppedExportKeepsTheEarlierFileAndLeavesNoOther) {
  TempDir dir;
  const std::string earlier = "the table of an earlier load\r\n";
  dir.Write("pass.csv", earlier);
  dir.Write("pass.kss", "");
  RecordingExportListener listener;
  listener.stop_after = 0;
  EXPECT_EQ(ExportCsvTable(dir.PathOf("pass.kss"), ChannelTableNames(), ManyRecords(20000), ".", listener).StatusText(),
            dir.PathOf("pass.csv") + " could not be written");
  EXPECT_EQ(ReadFile(dir.PathOf("pass.csv")), earlier);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"pass.csv", "pass.kss"}));
}

// The header is 1332 bytes, and each of the four lines has 74 semicolons, one per channel. The
// third record shows the decoded fixture values, with 8.232 rounded to 8.23.
TEST(ExportCsvTable, HeaderAndOneLinePerRecordInTheSeparatorsStyle) {
  const struct {
    std::string_view separator;
    std::string first_record;
    std::string third_record;
  } cases[] = {{".", "0.00;0.00;0.00;0.00;0.00;-55.00;", "12.00;3456.00;7.00;8.23;"},
               {",", "0,00;0,00;0,00;0,00;0,00;-55,00;", "12,00;3456,00;7,00;8,23;"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.separator);
    TempDir dir;
    const std::string capture = dir.PathOf("pass_0412.kss");
    ASSERT_EQ(ExportCsvTable(capture, ChannelTableNames(), ThreeRecords(), c.separator).StatusText(),
              dir.PathOf("pass_0412.csv") + " has been written");

    const std::vector<std::string> lines = CrLfLines(ReadFile(dir.PathOf("pass_0412.csv")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 1332u);
    EXPECT_TRUE(lines[0].starts_with("bootcounter attempt;packet counter;bootcounter success;bus sys voltage;"));
    EXPECT_TRUE(lines[0].ends_with(";TFSC_ZpXm_T;TFSC_ZmYm_T;TFSC_ZmYp_T;"));
    for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 74) << line;
    EXPECT_TRUE(lines[1].starts_with(c.first_record)) << lines[1];
    EXPECT_TRUE(lines[3].starts_with(c.third_record)) << lines[3];
  }
}

// The 100000-byte earlier file is replaced by the header line alone. The input pass.1.txt names
// the output pass.csv because the name is cut at its first dot.
TEST(ExportCsvTable, EmptyStoreGivesTheHeaderAloneAndAnEarlierFileIsReplaced) {
  TempDir dir;
  dir.Write("pass.csv", std::string(100000, 'x'));
  EXPECT_EQ(ExportCsvTable(dir.PathOf("pass.1.txt"), ChannelTableNames(), RecordStore{}, ",").StatusText(),
            dir.PathOf("pass.csv") + " has been written");
  EXPECT_EQ(CrLfLines(ReadFile(dir.PathOf("pass.csv"))).size(), 1u);
}

// Without an input path an export would be named ".csv" in the working
// folder: nothing may be written there.
TEST(Exports, NoInputFileTouchesNothing) {
  // The working folder is switched to the temporary one so that a stray ".csv" would land where
  // dir.Names() sees it. It is restored before that check, and only EXPECT is used so the restore
  // always runs.
  TempDir dir;
  const std::filesystem::path working_folder = std::filesystem::current_path();
  std::filesystem::current_path(dir.PathOf(""));
  EXPECT_EQ(ExportCsvTable("", ChannelTableNames(), ThreeRecords(), ".").StatusText(), "no input file");
  EXPECT_EQ(ExportTlmReport("", PanelRowsOf(TelemetryRecord{}, ".")).StatusText(), "no input file");
  std::filesystem::current_path(working_folder);
  EXPECT_TRUE(dir.Names().empty());
}

// The reason after the colon is the system's message for a missing folder, and it is shown for
// both export kinds.
TEST(Exports, UnwritablePathIsReportedAsNotWrittenWithTheReason) {
  TempDir dir;
  const std::string capture = dir.PathOf("no-such-folder/pass.kss");
  EXPECT_EQ(ExportCsvTable(capture, ChannelTableNames(), ThreeRecords(), ".").StatusText(),
            dir.PathOf("no-such-folder/pass.csv") + " could not be written: No such file or directory");
  EXPECT_EQ(ExportTlmReport(capture, PanelRowsOf(TelemetryRecord{}, ".")).StatusText(),
            dir.PathOf("no-such-folder/pass.tlm") + " could not be written: No such file or directory");
}

// A 64 KiB tmpfs is too small for 2000 records. The test is skipped where it cannot be mounted.
// Afterwards the earlier table must be intact and pass.csv must be the only entry on the disk.
TEST(Exports, AFullDiskIsSaidAndKeepsTheEarlierFile) {
  TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const std::string earlier = "the table of an earlier load\r\n";
  std::ofstream(disk.PathOf("pass.csv")) << earlier;
  EXPECT_EQ(ExportCsvTable(disk.PathOf("pass.kss"), ChannelTableNames(), ManyRecords(2000), ".").StatusText(),
            disk.PathOf("pass.csv") + " could not be written: No space left on device");
  EXPECT_EQ(ReadFile(disk.PathOf("pass.csv")), earlier);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.PathOf("disk")))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"pass.csv"});
}

// A SatNOGS export is itself a "*.csv": its table goes beside it, never over it.
TEST(Exports, NeverReplaceAFileOfTheBatch) {
  // The source names its input and its batch, here the export itself. The plain table goes to
  // pass_table.csv, and the one with a time column to pass_times.csv. Four lines are the header
  // and the three records.
  TempDir dir;
  const std::string frames = "2026-12-13 07:19:14|C0FFEE\n";
  const std::string export_path = dir.Write("pass.csv", frames);
  const ExportSource source{export_path, {export_path}};
  EXPECT_EQ(ExportCsvTable(source, ChannelTableNames(), ThreeRecords(), ".").StatusText(),
            dir.PathOf("pass_table.csv") + " has been written");
  EXPECT_EQ(ExportCsvTable(source, ChannelTableNames(), ThreeRecords(), ".", TimeColumn::kWith).StatusText(),
            dir.PathOf("pass_times.csv") + " has been written");
  EXPECT_EQ(ReadFile(export_path), frames);
  EXPECT_EQ(CrLfLines(ReadFile(dir.PathOf("pass_table.csv"))).size(), 4u);
}

// The 40 lines are the banner, a rule of 54 '=', an empty line and 37 rows of two channels each,
// which covers all 74 channels. In each 106-byte row the left half fills columns 0 to 51, " |  "
// sits at 52, and the right half starts at 56.
TEST(TlmReport, FortyLinesOfFixedColumns) {
  TelemetryRecord record;
  record.values[0] = 12;
  record.values[1] = 3456;
  record.values[2] = 7;
  record.values[3] = 8.232;
  const std::vector<std::string> lines = CrLfLines(TlmReportText(PanelRowsOf(record, ".")));

  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], kReportBanner);
  EXPECT_EQ(lines[1], std::string(54, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(
      lines[3],
      "bootcounter attempt             12                   |  packet counter                  3456              ");
  EXPECT_EQ(
      lines[4],
      "bootcounter success             7                    |  bus sys voltage                 8.23      V       ");
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 106u) << i;
    EXPECT_EQ(lines[i].substr(52, 4), " |  ") << i;
  }
  EXPECT_TRUE(lines[25].starts_with("HK+ TimeStamp Z-/Z+")) << lines[25];
  EXPECT_TRUE(lines[33].find("HK- TimeStamp Z-/Z+") != std::string::npos) << lines[33];
  EXPECT_TRUE(lines[39].starts_with("TFSC_ZmYm_T")) << lines[39];
}

TEST(TlmReport, PrintsThePanelTextsAsTheyStand) {
  std::array<PanelRow, kChannelCount> rows = PanelRowsOf(TelemetryRecord{}, ".");
  rows[0].value = "";              // an emptied box
  rows[1].value = "abc";           // a user's edit
  rows[3].value = "123456789012";  // longer than its column
  rows[5].unit = "µA";             // two bytes, one character
  const std::vector<std::string> lines = CrLfLines(TlmReportText(rows));

  EXPECT_EQ(lines[3].substr(32, 10), std::string(10, ' '));
  EXPECT_EQ(lines[3].substr(88, 10), "abc       ");
  EXPECT_EQ(lines[4].size(), 108u);
  EXPECT_EQ(lines[4].substr(88, 12), "123456789012");
  EXPECT_EQ(lines[5].size(), 107u);  // 106 characters, one of them two bytes
}

// Text as long as the width or longer comes back unchanged, and a negative width adds nothing.
TEST(PadRight, PadsButNeverCuts) {
  EXPECT_EQ(PadRight("ab", 5), "ab   ");
  EXPECT_EQ(PadRight("abcde", 5), "abcde");
  EXPECT_EQ(PadRight("abcdef", 5), "abcdef");
  EXPECT_EQ(PadRight("", 3), "   ");
  EXPECT_EQ(PadRight("x", -1), "x");
}

}  // namespace
}  // namespace zk5
