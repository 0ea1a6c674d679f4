#pragma once

// The records of the current load, numbered 1..RecordCount() in the order
// their housekeeping frames arrived.
//
// Records live in fixed-size chunks, allocated as the store first reaches
// them, so a record never moves once appended, growing the store never copies
// the records already held, and a store holds no more memory than one chunk
// beyond what its largest load needed. There is no limit but memory.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/telemetry_record.h"

namespace zk5 {

class RecordStore {
 public:
  int RecordCount() const { return count_; }

  // Record i for 1 <= i <= RecordCount(); nullptr for any other i.
  const TelemetryRecord* RecordAt(int i) const;

  // Adds record RecordCount() + 1, its values all zero and its reception
  // time unknown, and gives it for writing.
  TelemetryRecord& AppendRecord();

  // The record with the highest number, or nullptr while the store is empty.
  TelemetryRecord* LatestRecord();

  // Forgets every record; the chunks are kept for the next load.
  void ResetRecordStore() { count_ = 0; }

 private:
  static constexpr int kChunkRecords = 1024;
  using Chunk = std::array<TelemetryRecord, kChunkRecords>;

  TelemetryRecord& Slot(int i) const;

  std::vector<std::unique_ptr<Chunk>> chunks_;
  int count_ = 0;
};

}  // namespace zk5
