/*
 * Checks how hex-text capture lines and files are read. ParseHexTextLine fills a FrameBytes from
 * one line and names the frame kind. ParseHexTextBytes gives the bytes the archive keeps of the
 * same line, and those bytes must decode to an equal FrameBytes. ReadHexTextCapture is run over
 * generated captures, with every line end and with and without the logger prefix, and over files
 * with blank lines, empty files and files that cannot be opened. In each case the listener must
 * hear FileFinished exactly once.
 */
#include "input/hex_text_reader.h"

#include <gtest/gtest.h>

#include "input/capture_file.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::RecordingListener;
using fixtures::TempDir;

// A frame of n bytes counting 1, 2, 3, ... (mod 256).
std::vector<std::uint8_t> CountingFrame(int n) {
  // Byte i holds i, so a checked position's expected value is the position itself, e.g. position
  // 17 holds 17.
  std::vector<std::uint8_t> frame;
  for (int i = 1; i <= n; ++i) frame.push_back(static_cast<std::uint8_t>(i));
  return frame;
}

// 122 bytes is the length the cases below read as housekeeping.
const std::string kHousekeepingLine = HexTextLine(CountingFrame(122), false);
const std::string kPrefix(kLoggerPrefix);

TEST(ParseHexTextLine, KindsAndBytes) {
  struct Case {
    std::string name;
    std::string line;
    std::optional<FrameKind> kind;
    // Positions are 1-based, matching `frame(p)` for p from 1 to kPositions.
    std::vector<std::pair<int, int>> bytes;  // (position, value) to check
  };
  // 140 bytes run past the 130 positions a FrameBytes holds, so the line is an experiment frame.
  const std::string long_line = HexTextLine(CountingFrame(140), false);
  // Position 120 holds a byte of an earlier line before each case: a line
  // never shows bytes it does not hold itself.
  const Case cases[] = {
      {"housekeeping", kHousekeepingLine, FrameKind::kHousekeeping, {{1, 1}, {17, 17}, {122, 122}, {123, 0}}},
      {"with prefix", kPrefix + kHousekeepingLine, FrameKind::kHousekeeping, {{1, 1}, {122, 122}}},
      {"leading and trailing blanks", "  " + kHousekeepingLine + "   ", FrameKind::kHousekeeping, {{1, 1}}},
      // Shifted by one character, every group reads a blank and the first
      // digit of the byte before it.
      {"prefix and a fifth blank", kPrefix + " " + kHousekeepingLine, FrameKind::kExperiment, {{1, 0}, {17, 1}}},
      {"leading tab is not trimmed", "\t" + kHousekeepingLine, FrameKind::kExperiment, {{1, 0}, {17, 1}}},
      {"prefix in the middle, twice",
       "01 " + kPrefix + "02 " + kPrefix + "03",
       FrameKind::kExperiment,
       {{1, 1}, {2, 2}, {3, 3}, {4, 0}, {120, 0}}},
      {"two characters", "ab", FrameKind::kExperiment, {{1, 0xAB}, {2, 0}, {120, 0}}},
      {"other separators", "c0:DB-7f", FrameKind::kExperiment, {{1, 0xC0}, {2, 0xDB}, {3, 0x7F}}},
      {"no hexadecimal digit", "zz 12", FrameKind::kExperiment, {{1, 0}, {2, 0x12}}},
      {"more than 130 bytes", long_line, FrameKind::kExperiment, {{120, 120}, {130, 130}}},
      {"only the prefix", kPrefix, FrameKind::kExperiment, {{1, 0xF}, {2, 0}, {7, 0}, {120, 0}}},
      {"empty", "", std::nullopt, {}},
      {"blanks only", "     ", std::nullopt, {}},
      {"one character", "A", std::nullopt, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FrameBytes frame;
    // Seeds position 120 with 0x77, so a case that expects 0 there proves the parse clears bytes
    // the line does not supply.
    frame.Set(120, 0x77);
    std::string scratch;
    // The scratch string is working space the parser may reuse between calls.
    EXPECT_EQ(ParseHexTextLine(test.line, frame, scratch), test.kind);
    for (const auto& [position, value] : test.bytes) EXPECT_EQ(frame(position), value) << "position " << position;

    // The bytes the archive keeps of the line decode to the same frame.
    std::string bytes;
    // The kept bytes are parsed from the same line and must agree in kind with ParseHexTextLine.
    EXPECT_EQ(ParseHexTextBytes(test.line, bytes, scratch), test.kind);
    // A line with no kind keeps nothing to compare.
    if (!test.kind) continue;
    FrameBytes kept;
    // Reinterprets the kept chars as unsigned bytes and loads them into a fresh FrameBytes.
    kept.Assign({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    // Every position is compared, not just the checked ones, so a stale or extra byte would show.
    for (int p = 1; p <= FrameBytes::kPositions; ++p) EXPECT_EQ(kept(p), frame(p)) << "position " << p;
  }
  std::string bytes;
  std::string scratch;
  // The archive keeps all 140 bytes of the long line, even though decoding stops at position 130.
  ParseHexTextBytes(long_line, bytes, scratch);
  const std::vector<std::uint8_t> whole = CountingFrame(140);
  EXPECT_EQ(bytes, std::string(whole.begin(), whole.end()));  // beyond the 130 positions a decoder reads
}

// CRLF, LF and a lone CR must all end a line.
std::vector<std::string> LineEnds() { return {"\r\n", "\n", "\r"}; }

TEST(ReadHexTextCapture, EveryLineEndGivesTheSameRecords) {
  for (const std::string& line_end : LineEnds()) {
    for (const bool prefix : {false, true}) {
      SCOPED_TRACE(testing::Message() << "line end " << line_end.size() << " prefix " << prefix);
      // A fixed seed makes the capture the same on every run; each housekeeping frame is followed
      // by two experiment frames.
      CaptureRecipe recipe{.kind = CaptureKind::kHexText,
                           .housekeeping_frames = 800,
                           .experiments_per_housekeeping = 2,
                           .seed = 11,
                           .logger_prefix = prefix,
                           .line_end = line_end};
      const GeneratedCapture capture = GenerateCapture(recipe);
      // More than two blocks long, so some lines and some two-character line ends are split across
      // a block border.
      ASSERT_GT(capture.file_bytes.size(), 2 * CaptureFile::kBlockSize);  // lines and line ends cross blocks

      TempDir dir;
      RecordStore store;
      RecordingListener listener;
      std::vector<char> buffer;
      // The buffer is passed in so the reader can reuse it for its blocks.
      ASSERT_TRUE(ReadHexTextCapture(dir.Write("pass.txt", capture.file_bytes), store, listener, buffer));

      RecordStore expected;
      // The expected store comes from decoding the generated frames directly, without going
      // through the text.
      fixtures::DecodeFrames(capture.frames, expected);
      fixtures::ExpectSameRecords(store, expected);
      EXPECT_EQ(listener.finished, 1);
      // PassPendingEvents is called at least once per frame.
      EXPECT_GE(listener.passes, static_cast<int>(capture.frames.size()));
    }
  }
}

TEST(ReadHexTextCapture, BlankLinesAreNotFrames) {
  // A 90-byte experiment frame, all zeros except one byte.
  std::vector<std::uint8_t> experiment(90, 0);
  // The current is four times the byte: 0x19 is 25, so the test expects 100.
  experiment[21] = 0x19;  // curve 1, point 1 current
  // Leading, doubled and blank-only lines sit around the two frames, and only one housekeeping
  // line yields a record.
  const std::string text = "\r\n" + kHousekeepingLine + "\r\n\r\n" + HexTextLine(experiment, true) + "\r\n   \r\n\r\n";

  TempDir dir;
  RecordStore store;
  RecordingListener listener;
  std::vector<char> buffer;
  ASSERT_TRUE(ReadHexTextCapture(dir.Write("pass.txt", text), store, listener, buffer));
  ASSERT_EQ(store.RecordCount(), 1);
  EXPECT_EQ(store.RecordAt(1).curves[0].points[0].current, 100);
  // Channel 1 is read little-endian from counting bytes 19 (low) and 20 (high): 20*256+19 = 5139.
  EXPECT_EQ(store.ValueAt(1, 1), 20 * 256 + 19);
}

TEST(ReadHexTextCapture, EmptyFileGivesNoRecordButFinishes) {
  TempDir dir;
  RecordStore store;
  RecordingListener listener;
  std::vector<char> buffer;
  // An empty file opens, so the result is true even though no record comes of it.
  ASSERT_TRUE(ReadHexTextCapture(dir.Write("empty.txt", ""), store, listener, buffer));
  EXPECT_EQ(store.RecordCount(), 0);
  EXPECT_EQ(listener.finished, 1);
}

TEST(ReadHexTextCapture, UnreadableFileReportsFailureAndStillFinishes) {
  TempDir dir;
  // An empty name gives the folder's own path, which cannot be read as a file.
  for (const std::string& path : {dir.PathOf("missing.txt"), dir.PathOf("")}) {
    RecordStore store;
    RecordingListener listener;
    std::vector<char> buffer;
    EXPECT_FALSE(ReadHexTextCapture(path, store, listener, buffer)) << path;
    // FileFinished is reported even when opening fails.
    EXPECT_EQ(listener.finished, 1);
  }
}

}  // namespace
}  // namespace zk5
