#pragma once

// The records of the current load, numbered 1..RecordCount() in the order
// their housekeeping frames arrived.
//
// A record keeps the frame bytes its values are computed from, and the keys
// of its solar-cell figures (178 bytes with its reception time, against some
// 850 for the values themselves), and computes the values when they are
// read: the same arithmetic on the same bytes, so the same doubles.
//
// Records live in chunks of memory taken straight from the system as the
// store first reaches them: growing never copies the records already held,
// and a reset gives the memory back. Within a chunk the reception times lie
// in one array and each kept byte in a column of its own (in blocks of 512
// records), so reading one channel down all records (a chart) touches little
// more than that channel's bytes. There is no limit but memory.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/experiment_frame.h"
#include "core/frame_bytes.h"
#include "core/housekeeping_frame.h"
#include "core/iv_figures.h"
#include "core/telemetry_record.h"

namespace zk5 {

class RecordStore {
 public:
  int RecordCount() const { return count_; }
  bool HasRecord(int i) const { return 1 <= i && i <= count_; }
  // True when a record has a reception time.
  bool AnyReceptionTime() const { return timed_count_ > 0; }

  // Reading, for 1 <= i <= RecordCount(): the whole record, its channel
  // values, one channel's value, or the reception time alone.
  TelemetryRecord RecordAt(int i) const;
  void ChannelValuesAt(int i, std::array<double, kChannelCount>& values) const;
  double ValueAt(int i, int channel) const;
  std::int64_t ReceivedMsAt(int i) const;

  // The channel's value in every record, record 1 first; or in records
  // `first` to `last` (1 <= first, last <= RecordCount(); none when first > last).
  std::vector<double> ChannelColumn(int channel) const { return ChannelColumn(channel, 1, count_); }
  std::vector<double> ChannelColumn(int channel, int first, int last) const;
  // Solar-cell figure `number`'s value in every record (core/iv_figures.h),
  // record 1 first, or in records `first` to `last`; NaN where a record has none.
  std::vector<double> FigureColumn(int number) const { return FigureColumn(number, 1, count_); }
  std::vector<double> FigureColumn(int number, int first, int last) const;

  // Adds record RecordCount() + 1 from a housekeeping frame received at
  // `received_ms` (or kUnknownTime); it has no experiment data yet.
  void AppendRecord(const FrameBytes& housekeeping_frame, std::int64_t received_ms);

  // Writes an experiment frame into the record with the highest number; does
  // nothing while the store is empty.
  void WriteExperiment(const FrameBytes& experiment_frame);

  // Forgets every record and returns their memory to the system.
  void ResetRecordStore();

  // The memory the store holds for its records.
  std::size_t MemoryBytes() const { return chunks_.size() * kChunkBytes; }

 private:
  // One block of memory mapped for records, unmapped when destroyed: the
  // reception times of its records, then the blocks of their kept bytes.
  class Chunk {
   public:
    Chunk();
    Chunk(Chunk&& other) noexcept;
    Chunk& operator=(Chunk&& other) = delete;
    ~Chunk();

    std::int64_t* Times() const { return reinterpret_cast<std::int64_t*>(memory_); }
    std::uint8_t* Bytes() const { return memory_ + kChunkRecords * sizeof(std::int64_t); }

   private:
    std::uint8_t* memory_;
  };

  // The kept bytes of a chunk lie in blocks of 512 records, each kept byte
  // in a column of its own: byte k of the block's record j at
  // k * kColumnStride + j. A channel read down the records takes a few cache
  // lines a block, and appending a record writes within a few pages. The
  // columns are 8 bytes longer than the block, so that a record's bytes do
  // not all fall into the same few cache sets (with a stride of a power of
  // two they did, and appending took three times as long).
  static constexpr int kBlockRecords = 512;
  static constexpr int kColumnStride = kBlockRecords + 8;
  static constexpr int kKeptBytes = kKeptHousekeepingBytes + kKeptExperimentBytes + kKeptIvFigureKeyBytes;
  static constexpr std::size_t kBlockBytes = std::size_t{kColumnStride} * kKeptBytes;
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  static constexpr int kChunkRecords =
      kBlockRecords * static_cast<int>(kChunkBytes / (kBlockRecords * sizeof(std::int64_t) + kBlockBytes));

  struct Place {
    const Chunk& chunk;
    int slot;  // the record's place in its chunk
  };
  Place PlaceOf(int i) const {
    const int offset = i - 1;
    return {chunks_[static_cast<std::size_t>(offset / kChunkRecords)], offset % kChunkRecords};
  }
  // A record's kept bytes: first those of its housekeeping frame, then those
  // of its experiment frames, then the figure keys of its curves.
  static std::uint8_t* HousekeepingColumns(const Place& at) {
    return at.chunk.Bytes() + static_cast<std::size_t>(at.slot / kBlockRecords) * kBlockBytes + at.slot % kBlockRecords;
  }
  static std::uint8_t* ExperimentColumns(const Place& at) {
    return HousekeepingColumns(at) + std::size_t{kKeptHousekeepingBytes} * kColumnStride;
  }
  static std::uint8_t* FigureKeyColumns(const Place& at) {
    return ExperimentColumns(at) + std::size_t{kKeptExperimentBytes} * kColumnStride;
  }
  static KeptBytes Housekeeping(const Place& at) { return {HousekeepingColumns(at), kColumnStride}; }
  static KeptBytes Experiment(const Place& at) { return {ExperimentColumns(at), kColumnStride}; }
  static KeptBytes FigureKeys(const Place& at) { return {FigureKeyColumns(at), kColumnStride}; }
  // Calls write(place of record r, records from r on within its block, the
  // index of r in a column from `first`) for the blocks of records `first`
  // to `last`; a column is written a block at a time.
  template <class Write>
  void ForEachBlock(int first, int last, Write write) const;
  static void WriteValues(const Place& at, std::array<double, kChannelCount>& values);

  std::vector<Chunk> chunks_;
  int count_ = 0;
  int timed_count_ = 0;
};

}  // namespace zk5
