#pragma once

// The records of the current load, numbered 1..RecordCount() in the order
// their housekeeping frames arrived.
//
// Records live in fixed-size chunks, so a record never moves once appended and
// growing the store never copies the records already held. The store starts
// with room for 10,000 records and grows by one chunk at a time beyond that.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/telemetry_record.h"

namespace zk5 {

class RecordStore {
 public:
  static constexpr int kInitialCapacity = 10000;

  RecordStore();

  int RecordCount() const { return count_; }

  // Record i for 1 <= i <= RecordCount(); nullptr for any other i.
  const TelemetryRecord* RecordAt(int i) const;

  // Adds record RecordCount() + 1, all zeros, and gives it for writing.
  TelemetryRecord& AppendRecord();

  // The record with the highest number, or nullptr while the store is empty.
  TelemetryRecord* LatestRecord();

  // Forgets every record; the memory is kept for the next load.
  void ResetRecordStore() { count_ = 0; }

 private:
  static constexpr int kChunkRecords = 1024;
  using Chunk = std::array<TelemetryRecord, kChunkRecords>;

  TelemetryRecord& Slot(int i) const;

  std::vector<std::unique_ptr<Chunk>> chunks_;
  int count_ = 0;
};

}  // namespace zk5
