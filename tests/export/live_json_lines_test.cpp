/*
 * Tests the live JSON Lines writer that runs alongside decoding. A record's line is written when
 * the next housekeeping frame begins a new record, or when WriteLatestRecord is called on a quiet
 * link. A record an experiment frame changes after that is written again under its own number. A
 * file that cannot be created takes nothing and reports nothing. On a full disk only whole lines
 * stay in the file, one notice is given, and Finish writes every held record once room returns.
 */
#include "export/live_json_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/experiment_decoder.h"
#include "core/housekeeping_decoder.h"
#include "export/json_lines.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string LinesOf(const RecordStore& store) {
  std::string lines;
  // Records are numbered from 1, so this is every record of the store in order, each once.
  for (int r = 1; r <= store.RecordCount(); ++r) AppendJsonRecord(r, store.RecordAt(r), lines);
  return lines;
}

std::string LineOf(const RecordStore& store, int record) {
  std::string line;
  AppendJsonRecord(record, store.RecordAt(record), line);
  return line;
}

// A record is written once the next begins or the link is quiet, and again,
// under its own number, when an experiment frame changes it after that.
TEST(LiveJsonLines, RecordsAreWrittenWhenCompleteAndAgainUnderTheirNumberWhenChanged) {
  fixtures::TempDir dir;
  RecordStore store;
  LiveJsonLines json(dir.PathOf("records.jsonl"));
  ASSERT_TRUE(json.IsOpen());
  const auto housekeeping = [&] {
    json.FrameArriving(FrameKind::kHousekeeping, store);
    DecodeHousekeeping(fixtures::CounterFrame(store.RecordCount() + 1), store);
  };
  const auto experiment = [&](std::uint8_t fill) {
    json.FrameArriving(FrameKind::kExperiment, store);
    DecodeExperiment(fixtures::FrameFilledWith(fill), store);
  };
  housekeeping();
  // The experiment frame lands in record 1 before it is written, so record 1's only line already
  // holds it.
  experiment(7);
  housekeeping();
  std::string expected = LineOf(store, 1);
  EXPECT_EQ(ReadWhole(dir.PathOf("records.jsonl")), expected);
  // Quiet link: record 2 is written as it stands now.
  json.WriteLatestRecord(store);
  const std::string record_2_before = LineOf(store, 2);
  experiment(9);
  housekeeping();
  // Record 3 is written here, and Finish after it adds nothing because record 3 has not changed
  // since.
  json.WriteLatestRecord(store);
  json.Finish(store);
  expected += record_2_before + LineOf(store, 2) + LineOf(store, 3);
  // Makes sure the experiment frame really changed record 2's line, so the second line is a new
  // write, not a repeat.
  EXPECT_NE(record_2_before, LineOf(store, 2));
  EXPECT_EQ(ReadWhole(dir.PathOf("records.jsonl")), expected);
  EXPECT_FALSE(json.Failed());
}

TEST(LiveJsonLines, AFileThatCannotBeCreatedIsNotOpenAndTakesNoRecords) {
  fixtures::TempDir dir;
  std::vector<std::string> notices;
  RecordStore store;
  LiveJsonLines json(dir.PathOf("no-such-folder/records.jsonl"),
                     [&](const std::string& text) { notices.push_back(text); });
  EXPECT_FALSE(json.IsOpen());
  json.FrameArriving(FrameKind::kHousekeeping, store);
  DecodeHousekeeping(fixtures::CounterFrame(1), store);
  json.Finish(store);
  // A file that cannot be created is neither reported through the notice callback nor counted as a
  // failure.
  EXPECT_FALSE(json.Failed());
  EXPECT_EQ(notices, std::vector<std::string>{});
}

// Records arrive as during a live run while the disk fills up: the file holds
// whole lines only, the failure is said once, and every record is in it once
// room comes back.
TEST(LiveJsonLines, AFullDiskHoldsRecordsUpAndLosesNone) {
  fixtures::TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  std::vector<std::string> notices;
  RecordStore store;
  LiveJsonLines json(disk.PathOf("records.jsonl"), [&](const std::string& text) { notices.push_back(text); });
  const auto receive = [&](int records) {
    for (int i = 0; i < records; ++i) {
      json.FrameArriving(FrameKind::kHousekeeping, store);
      // The fill varies with the record count, cast to a byte, so consecutive records give
      // different lines.
      DecodeHousekeeping(fixtures::FrameFilledWith(static_cast<std::uint8_t>(store.RecordCount() * 7)), store);
    }
  };
  receive(5);
  disk.Fill();
  receive(40);
  EXPECT_TRUE(json.Failed());
  const std::string held_up = ReadWhole(disk.PathOf("records.jsonl"));
  EXPECT_TRUE(held_up.empty() || held_up.back() == '\n') << "a line cut short is left in the file";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], disk.PathOf("records.jsonl") +
                            " could not be written (No space left on device): records wait in the store");

  disk.Free();
  json.Finish(store);
  EXPECT_FALSE(json.Failed());
  EXPECT_EQ(notices.back(), disk.PathOf("records.jsonl") + " is written again, no record lost");
  // Every record appears exactly once, in order, after room comes back.
  EXPECT_EQ(ReadWhole(disk.PathOf("records.jsonl")), LinesOf(store));
}

}  // namespace
}  // namespace zk5
