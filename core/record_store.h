#pragma once

// The records of the current load, numbered 1..RecordCount() in the order
// their housekeeping frames arrived.
//
// A record keeps the frame bytes its values are computed from (about 160
// bytes, against some 850 for the values themselves), and computes them when
// they are read: the same arithmetic on the same bytes, so the same doubles.
//
// Records live in large chunks of memory taken straight from the system
// (backed by huge pages where the system allows) as the store first reaches
// them: growing never copies the records already held, and a reset gives the
// memory back. There is no limit but memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/experiment_frame.h"
#include "core/housekeeping_frame.h"
#include "core/telemetry_record.h"

namespace zk5 {

class RecordStore {
 public:
  RecordStore() = default;
  RecordStore(RecordStore&&) noexcept = default;
  RecordStore& operator=(RecordStore&&) noexcept = default;
  ~RecordStore() = default;

  int RecordCount() const { return count_; }
  bool HasRecord(int i) const { return 1 <= i && i <= count_; }

  // Reading, for 1 <= i <= RecordCount(): the whole record, one channel's
  // value, or the reception time alone.
  TelemetryRecord RecordAt(int i) const;
  double ValueAt(int i, int channel) const;
  std::int64_t ReceivedMsAt(int i) const { return Slot(i).received_ms; }

  // Adds record RecordCount() + 1 from a housekeeping frame received at
  // `received_ms` (or kUnknownTime); it has no experiment data yet.
  void AppendRecord(const HousekeepingBytes& housekeeping, std::int64_t received_ms);

  // The experiment data of the record with the highest number, or nullptr
  // while the store is empty.
  ExperimentBytes* LatestExperiment();

  // Forgets every record and returns their memory to the system.
  void ResetRecordStore();

 private:
  struct StoredRecord {
    std::int64_t received_ms;
    HousekeepingBytes housekeeping;
    ExperimentBytes experiment;
  };

  // One block of memory mapped for records, unmapped when destroyed.
  class Chunk {
   public:
    Chunk();
    Chunk(Chunk&& other) noexcept;
    Chunk& operator=(Chunk&& other) = delete;
    ~Chunk();
    StoredRecord* Records() const { return records_; }

   private:
    StoredRecord* records_;
  };

  static constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
  static constexpr int kChunkRecords = static_cast<int>(kChunkBytes / sizeof(StoredRecord));

  StoredRecord& Slot(int i) const {
    const int offset = i - 1;
    return chunks_[static_cast<std::size_t>(offset / kChunkRecords)].Records()[offset % kChunkRecords];
  }

  std::vector<Chunk> chunks_;
  int count_ = 0;
};

}  // namespace zk5
