/*
 * Tests the live alarm log, which writes a CSV row when a channel moves between limit levels. Rows
 * for a record appear only once the record can no longer change. When the disk fills, rows are
 * held in memory and written out once room returns. Each frame is announced with FrameArriving
 * before it is decoded into the store, and Finish settles the last record.
 */
#include "export/live_alarm_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/experiment_decoder.h"
#include "core/housekeeping_decoder.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// TFSC_ZpXp_T (channel 70) is position 86 of the experiment frame: raw 100
// gives 100 * 1.389 - 235 = -96.1, below the limit below.
constexpr int kTfscZpXpPosition = 86;
// Red below -90, so raw 100 reads red and raw 200 reads within.
const char* const kLimits = "TFSC_ZpXp_T = red_low -90\n";

// An experiment frame can change the latest record until the next
// housekeeping frame begins a new one: its alarms are decided only then, or
// at the end of the run.
TEST(LiveAlarmLog, ARecordsAlarmsAreDecidedOnceTheRecordIsComplete) {
  fixtures::TempDir dir;
  const LimitsTable limits = ParseLimitsText(kLimits);
  RecordStore store;
  LiveAlarmLog log(dir.PathOf("alarms.csv"), limits, ".");
  ASSERT_TRUE(log.IsOpen());
  // The header is written as soon as the log opens, with semicolons and CRLF line ends.
  const std::string header = "record;time;channel;from;to;value\r\n";
  EXPECT_EQ(ReadWhole(dir.PathOf("alarms.csv")), header);
  // Announcing before decoding lets the log settle the record that the new housekeeping frame is
  // about to close.
  const auto housekeeping = [&] {
    log.FrameArriving(FrameKind::kHousekeeping, store);
    // CounterFrame is given the number the new record will have.
    DecodeHousekeeping(fixtures::CounterFrame(store.RecordCount() + 1), store);
  };
  const auto experiment = [&](std::uint8_t tfsc) {
    log.FrameArriving(FrameKind::kExperiment, store);
    DecodeExperiment(fixtures::FrameWith({{kTfscZpXpPosition, tfsc}}), store);
  };
  housekeeping();
  experiment(100);
  EXPECT_EQ(ReadWhole(dir.PathOf("alarms.csv")), header);  // record 1 may still change
  housekeeping();
  // Record 1 went from within to red. The time field is empty for these records, and the value has
  // two decimals.
  const std::string red = "1;;TFSC_ZpXp_T;within;red;-96.10\r\n";
  EXPECT_EQ(ReadWhole(dir.PathOf("alarms.csv")), header + red);
  experiment(200);  // record 2 reads 42.8
  log.Finish(store);
  // 200 * 1.389 - 235 = 42.8, above -90, so record 2 returns to within; Finish decides it without
  // a further housekeeping frame.
  EXPECT_EQ(ReadWhole(dir.PathOf("alarms.csv")), header + red + "2;;TFSC_ZpXp_T;red;within;42.80\r\n");
  EXPECT_FALSE(log.Failed());
}

TEST(LiveAlarmLog, AFullDiskHoldsChangesUpAndLosesNone) {
  fixtures::TempDir dir;
  // A 64 KiB tmpfs lets the test fill the disk, and the test is skipped where it cannot be
  // mounted.
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const LimitsTable limits = ParseLimitsText(kLimits);
  std::vector<std::string> notices;
  RecordStore store;
  LiveAlarmLog log(disk.PathOf("alarms.csv"), limits, ".", [&](const std::string& text) { notices.push_back(text); });
  std::string expected = "record;time;channel;from;to;value\r\n";
  const auto receive = [&](int records) {
    for (int i = 0; i < records; ++i) {
      log.FrameArriving(FrameKind::kHousekeeping, store);
      DecodeHousekeeping(fixtures::CounterFrame(store.RecordCount() + 1), store);
      // Odd records read red and even ones within, so every record changes level and adds exactly
      // one row to the expected text.
      const bool low = store.RecordCount() % 2 == 1;
      DecodeExperiment(fixtures::FrameWith({{kTfscZpXpPosition, static_cast<std::uint8_t>(low ? 100 : 200)}}), store);
      expected += std::to_string(store.RecordCount()) +
                  (low ? ";;TFSC_ZpXp_T;within;red;-96.10\r\n" : ";;TFSC_ZpXp_T;red;within;42.80\r\n");
    }
  };
  receive(5);
  disk.Fill();
  receive(200);  // more than the page the file holds already
  EXPECT_TRUE(log.Failed());
  const std::string held_up = ReadWhole(disk.PathOf("alarms.csv"));
  // After the failure the file may lack rows, but it never holds half a row.
  EXPECT_TRUE(held_up.empty() || held_up.back() == '\n') << "a line cut short is left in the file";
  // One notice only, however many rows are held up.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], disk.PathOf("alarms.csv") +
                            " could not be written (No space left on device): alarm changes wait in memory");

  disk.Free();
  // Finish writes every held row in order, so the file then holds the rows of all 205 records.
  log.Finish(store);
  EXPECT_FALSE(log.Failed());
  EXPECT_EQ(notices.back(), disk.PathOf("alarms.csv") + " is written again, no alarm change lost");
  EXPECT_EQ(ReadWhole(disk.PathOf("alarms.csv")), expected);
}

}  // namespace
}  // namespace zk5
