#include "input/satnogs_export.h"

#include <gtest/gtest.h>

#include "input/telemetry_session.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::RecordingListener;
using fixtures::TempDir;
using Frame = std::vector<std::uint8_t>;

TEST(ParseSatnogsLine, TimeBarAndHexDigits) {
  const std::int64_t time = *UtcMilliseconds(2026, 12, 13, 1, 2, 3);
  struct Case {
    std::string line;
    std::optional<std::string> frame;  // nullopt: no frame in the line
    bool malformed;
  };
  const Case cases[] = {
      {"2026-12-13 01:02:03|A8989AC0", std::string("\xA8\x98\x9A\xC0"), false},
      {"2026-12-13 01:02:03|a8 98 9a c0", std::string("\xA8\x98\x9A\xC0"), false},
      {"2026-12-13 01:02:03|a 8\t98", std::string("\xA8\x98"), false},
      {"  2026-12-13 01:02:03 | A898  ", std::string("\xA8\x98"), false},
      {"", std::nullopt, false},
      {"   ", std::nullopt, false},
      {"2026-12-13 01:02:03", std::nullopt, true},       // no bar
      {"2026-12-13 01:02:03|", std::nullopt, true},      // no frame
      {"2026-12-13 01:02:03|A89", std::nullopt, true},   // odd number of digits
      {"2026-12-13 01:02:03|A8G9", std::nullopt, true},  // not a digit
      {"2026-12-13T01:02:03|A898", std::nullopt, true},  // another time format
      {"2026-12-13 1:02:03|A898", std::nullopt, true},
      {"2026-02-30 01:02:03|A898", std::nullopt, true},  // no such day
      {"2026-12-13 24:00:00|A898", std::nullopt, true},
      {"1970-01-01 00:00:00|A898", std::nullopt, true},  // before any station heard the satellite
      {"timestamp|frame", std::nullopt, true},           // a header
  };
  for (const Case& test : cases) {
    bool malformed = !test.malformed;
    const auto parsed = ParseSatnogsLine(test.line, malformed);
    EXPECT_EQ(malformed, test.malformed) << test.line;
    ASSERT_EQ(parsed.has_value(), test.frame.has_value()) << test.line;
    if (parsed) {
      EXPECT_EQ(parsed->frame, *test.frame) << test.line;
      EXPECT_EQ(parsed->received_ms, time) << test.line;
    }
  }
}

// A frame as an export line: upper-case digits in one run, or lower-case
// digits with a blank between bytes.
std::string ExportLine(const std::string& time, const Frame& frame, bool lower_case_with_blanks) {
  std::string line = time + "|";
  for (const std::uint8_t byte : frame) {
    char digits[4];
    std::snprintf(digits, sizeof digits, lower_case_with_blanks ? "%02x " : "%02X", byte);
    line += digits;
  }
  return line + "\r\n";
}

Frame FromOtherStation(Frame frame) {
  const std::string_view callsign = "DL1ABC";
  for (std::size_t i = 0; i < callsign.size(); ++i) frame[7 + i] = static_cast<std::uint8_t>(callsign[i] << 1);
  return frame;
}

// Two stations' exports of four records (a housekeeping and an experiment
// frame each, two minutes apart): station A lists its frames newest first;
// station B heard record 2 as well, 20 seconds later, and record 1's
// housekeeping frame again 11 minutes after A, and its file holds a frame
// of another satellite, a blank line and a malformed one.
TEST(LoadCaptureBatch, SatnogsExportsAreDecodedInTimeOrderWithoutDuplicates) {
  const GeneratedCapture capture =
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 4, .experiments_per_housekeeping = 1});
  const std::vector<Frame>& frames = capture.frames;  // H1 E1 H2 E2 H3 E3 H4 E4
  const std::int64_t start = *UtcMilliseconds(2026, 12, 13, 1, 0, 0);
  const std::string times[] = {"2026-12-13 01:00:00", "2026-12-13 01:00:01", "2026-12-13 01:02:00",
                               "2026-12-13 01:02:01", "2026-12-13 01:04:00", "2026-12-13 01:04:01",
                               "2026-12-13 01:06:00", "2026-12-13 01:06:01"};
  std::string station_a;
  for (std::size_t i = frames.size(); i-- > 0;) station_a += ExportLine(times[i], frames[i], false);
  const std::string station_b =
      ExportLine("2026-12-13 01:02:20", frames[2], true) + ExportLine("2026-12-13 01:02:21", frames[3], true) +
      ExportLine("2026-12-13 01:03:00", FromOtherStation(frames[0]), true) + "\r\n" +
      "2026-12-13 01:05:00|not a frame\r\n" + ExportLine("2026-12-13 01:11:00", frames[0], true);
  TempDir dir;
  const std::vector<std::string> paths = {dir.Write("99999-1-a.csv", station_a), dir.Write("99999-2-b.csv", station_b),
                                          dir.PathOf("99999-3-gone.csv")};
  TelemetrySession session;
  RecordingListener listener;
  const BatchOutcome outcome = session.LoadCaptureBatch(CaptureKind::kSatnogs, paths, listener);

  RecordStore expected;
  std::vector<Frame> in_time_order = frames;
  in_time_order.push_back(frames[0]);
  fixtures::DecodeFrames(in_time_order, expected);
  fixtures::ExpectSameRecords(session.Store(), expected);
  constexpr std::int64_t kMinute = 60'000;
  EXPECT_EQ(fixtures::ReceptionTimes(session.Store()),
            (std::vector<std::int64_t>{start, start + 2 * kMinute, start + 4 * kMinute, start + 6 * kMinute,
                                       start + 11 * kMinute}));
  EXPECT_EQ(outcome.satnogs.decoded, 9);
  EXPECT_EQ(outcome.satnogs.duplicates, 2);
  EXPECT_EQ(outcome.satnogs.malformed_lines, 1);
  EXPECT_EQ(SatnogsCountsText(outcome.satnogs), "2 duplicates dropped, 1 malformed line skipped");
  EXPECT_EQ(outcome.unopened, std::vector<std::string>{paths[2]});
  EXPECT_EQ(listener.started, paths);
  EXPECT_EQ(listener.finished, 3);
  EXPECT_EQ(session.InputPath(), paths[2]);
}

TEST(LoadCaptureBatch, SatnogsFramesOfTheSameSecondKeepTheirOrder) {
  const GeneratedCapture capture =
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 3, .experiments_per_housekeeping = 2});
  std::string text;
  for (const Frame& frame : capture.frames) text += ExportLine("2026-12-13 01:00:00", frame, false);
  TempDir dir;
  TelemetrySession session;
  RecordingListener listener;
  const BatchOutcome outcome = session.LoadCaptureBatch(CaptureKind::kSatnogs, {dir.Write("x.csv", text)}, listener);
  RecordStore expected;
  fixtures::DecodeFrames(capture.frames, expected);
  fixtures::ExpectSameRecords(session.Store(), expected);
  EXPECT_EQ(outcome.satnogs.duplicates, 0);
  EXPECT_EQ(SatnogsCountsText(outcome.satnogs), "0 duplicates dropped");
}

}  // namespace
}  // namespace zk5
