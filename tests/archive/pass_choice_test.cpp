/*
 * Tests the helpers behind the pass table and the reading of a chosen part of an archive.
 * PassRowOf turns a Pass into display text, cutting times to the second and naming empty stations
 * as unknown. TimeRangeOf reads two times back in that form and refuses anything else. ReadChoice
 * loads the records of the whole mission, chosen passes or a time range into a RecordStore, and
 * ChoiceText describes the choice. The last test first builds an archive from generated KISS
 * captures with AddCapturesToArchive.
 */
#include "archive/pass_choice.h"

#include <gtest/gtest.h>

#include "archive/capture_import.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Start of the first generated pass in UTC milliseconds; kHour places each later pass an hour
// after it.
constexpr std::int64_t kFirstPass = 1'797'120'000'000;  // 2026-12-13 ... UTC
constexpr std::int64_t kHour = 3'600'000;

TEST(PassRowOf, TimesToTheSecondAndNamesOfUnknownStationsAndCaptures) {
  Pass timed;
  timed.start_ms = kFirstPass + 400;
  // Both ends are cut to the whole second, 400 ms off the start and 600 ms off the end, so the row
  // shows 570 s.
  timed.end_ms = kFirstPass + 570'600;
  timed.frames = 40;
  timed.records = 20;
  timed.stations = {"", "DK0XY"};
  timed.sources = {"KISS capture", "SatNOGS DB"};
  const PassRow row = PassRowOf(timed);
  EXPECT_EQ(row.start, FormatUtcTime(kFirstPass, ' ').substr(0, 19) + "Z");
  EXPECT_EQ(row.end, FormatUtcTime(kFirstPass + 570'000, ' ').substr(0, 19) + "Z");
  EXPECT_EQ(row.duration_s, 570);
  EXPECT_EQ(row.frames, 40);
  EXPECT_EQ(row.records, 20);
  EXPECT_EQ(row.stations, "unknown, DK0XY");
  EXPECT_EQ(row.sources, "KISS capture, SatNOGS DB");

  Pass untimed;
  untimed.frames = 16;
  untimed.records = 5;
  untimed.stations = {"DK0XY"};
  untimed.sources = {"hex-text capture"};
  // Only the file name of the capture path appears in the sources text, in parentheses after the
  // source.
  untimed.capture_name = "/home/ann/captures/pass.txt";
  const PassRow without_times = PassRowOf(untimed);
  EXPECT_EQ(without_times.start, "");
  EXPECT_EQ(without_times.end, "");
  EXPECT_EQ(without_times.duration_s, std::nullopt);
  EXPECT_EQ(without_times.sources, "hex-text capture (pass.txt)");
}

TEST(TimeRangeOf, TakesTheTimesAsTheTableShowsThemAndRefusesOthers) {
  const std::string from = FormatUtcTime(kFirstPass, ' ').substr(0, 19) + "Z";
  // The end is given in FormatUtcTime's full form with 'T', and spaces are added around both times
  // below; TimeRangeOf reads them all.
  const std::string to = FormatUtcTime(kFirstPass + kHour, 'T');
  std::string problem;
  const std::optional<TimeRange> range = TimeRangeOf(" " + from, to + " ", problem);
  ASSERT_TRUE(range) << problem;
  EXPECT_EQ(range->from_ms, kFirstPass);
  EXPECT_EQ(range->to_ms, kFirstPass + kHour);

  const struct {
    std::string from, to, problem;
  } refused[] = {
      {"yesterday", to, "yesterday is no UTC time such as 2026-12-13 01:00:00Z"},
      {from, "", " is no UTC time such as 2026-12-13 01:00:00Z"},
      {to, from, "the range ends before it starts"},
  };
  // Each refused pair gives no range and sets problem. An empty time gives the message with
  // nothing in front of it, and a reversed pair is caught only after both times parse.
  for (const auto& r : refused) {
    EXPECT_FALSE(TimeRangeOf(r.from, r.to, problem)) << r.from << " " << r.to;
    EXPECT_EQ(problem, r.problem);
  }
}

// Three timed passes an hour apart and a capture without times: each choice
// reads the records it names, as one batch, in the archive's order.
TEST(ReadChoice, ThePassesChosenTheRangeOrTheWholeMission) {
  TempDir dir;
  std::vector<CaptureRun> runs;
  for (int pass = 0; pass < 3; ++pass) {
    const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 3 + pass,
                                                      .seed = static_cast<std::uint32_t>(pass + 1),
                                                      .first_reception_ms = kFirstPass + pass * kHour});
    runs.push_back({CaptureKind::kKiss, {dir.Write("pass" + std::to_string(pass) + ".kss", capture.file_bytes)}});
  }
  runs.push_back(
      {CaptureKind::kKiss, {dir.Write("untimed.kss", GenerateCapture({.housekeeping_frames = 7}).file_bytes)}});
  const std::string path = dir.PathOf("station.zk5");
  // The added count is twice the number of records read back later, 2 * 19 = 38 for 3 + 4 + 5 + 7
  // records.
  const CapturesAdded added = AddCapturesToArchive(path, "DK0XY", runs, 1000);
  ASSERT_EQ(added.problem, "");
  EXPECT_EQ(added.counts.added, 2 * (3 + 4 + 5 + 7));

  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(path, error);
  ASSERT_TRUE(archive);
  std::vector<Pass> passes;
  ASSERT_FALSE(archive->Passes(passes));
  // The untimed capture comes last, at index 3, after the three timed passes.
  ASSERT_EQ(passes.size(), 4u);

  // The range from one to two hours after the first pass takes all 4 records of the second pass.
  // It also takes 1 record of the third pass, which starts exactly at the range's end, so that end
  // is included.
  const struct {
    ArchiveChoice choice;
    int records;
    std::string text;
  } cases[] = {
      {ArchiveChoice::WholeMission(), 3 + 4 + 5 + 7, "the whole mission"},
      {ArchiveChoice::Passes({passes[0], passes[2]}), 3 + 5, "2 passes"},
      {ArchiveChoice::Passes({passes[3]}), 7, "1 pass"},
      {ArchiveChoice::Range({kFirstPass + kHour, kFirstPass + 2 * kHour}), 4 + 1,
       FormatUtcTime(kFirstPass + kHour, ' ').substr(0, 19) + "Z to " +
           FormatUtcTime(kFirstPass + 2 * kHour, ' ').substr(0, 19) + "Z"},
  };
  // Each case reads into a fresh store, so record counts do not add up across cases.
  for (const auto& c : cases) {
    RecordStore store;
    EXPECT_FALSE(ReadChoice(*archive, c.choice, store)) << c.text;
    EXPECT_EQ(store.RecordCount(), c.records) << c.text;
    EXPECT_EQ(ChoiceText(c.choice), c.text);
  }
}

}  // namespace
}  // namespace zk5
