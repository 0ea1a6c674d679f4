#include "export/due_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk5 {
namespace {

std::string Text(DueRecords::Range range) {
  return range.Empty() ? "none" : std::to_string(range.first) + "-" + std::to_string(range.last);
}

// A live run step by step: h a housekeeping frame (which begins a record in
// the store), e an experiment frame, w a write when the link is quiet; H and
// f are the same as h and w but their write fails. Each write, also the one
// a housekeeping frame asks for first, takes the records due.
std::vector<std::string> WritesOf(const std::string& steps) {
  DueRecords due;
  int records = 0;
  std::vector<std::string> writes;
  for (const char step : steps) {
    const bool fails = step == 'H' || step == 'f';
    const auto write = [&] {
      const DueRecords::Range range = due.Due(records);
      writes.push_back(Text(range));
      if (range.Empty()) return;
      if (fails) {
        due.NotWritten(range);
      } else {
        due.Written(range);
      }
    };
    if (step == 'w' || step == 'f') {
      write();
    } else {
      due.FrameArriving(step == 'e' ? FrameKind::kExperiment : FrameKind::kHousekeeping, write);
      if (step != 'e') ++records;
    }
  }
  return writes;
}

TEST(DueRecords, TellsWhichRecordsAreDueAsFramesArriveAndWritesFail) {
  const struct {
    const char* steps;
    std::vector<std::string> writes;
  } cases[] = {
      // Each record once the next begins.
      {"hhh", {"none", "1-1", "2-2"}},
      // An experiment frame before the record is written goes with it.
      {"heh", {"none", "1-1"}},
      // Written when quiet, again when changed, never when unchanged.
      {"hwwehh", {"none", "1-1", "none", "1-1", "2-2"}},
      {"ehh", {"none", "1-1"}},
      // Records a failed write left stay due, the oldest first.
      {"hhfHww", {"none", "1-1", "2-2", "2-2", "2-3", "none"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WritesOf(c.steps), c.writes) << c.steps;
}

}  // namespace
}  // namespace zk5
