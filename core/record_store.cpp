#include "core/record_store.h"

#include <cstdint>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace zk5 {
namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

#if defined(__unix__)

// `bytes` of zeroed memory aligned to a huge page, so the system can back all
// of it with huge pages: a fault then maps 2 MiB at once instead of 4 KiB,
// which is most of what filling a large store costs. Mapped with a huge page
// to spare, and the unaligned ends given back.
void* MapChunk(std::size_t bytes) {
  const std::size_t mapped_bytes = bytes + kHugePageBytes;
  void* mapped = mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  const std::uintptr_t aligned_end = aligned + bytes;
  const std::uintptr_t mapped_end = start + mapped_bytes;
  if (mapped_end != aligned_end) munmap(reinterpret_cast<void*>(aligned_end), mapped_end - aligned_end);
  void* chunk = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(chunk, bytes, MADV_HUGEPAGE);
#endif
  return chunk;
}

void UnmapChunk(void* chunk, std::size_t bytes) { munmap(chunk, bytes); }

#else

void* MapChunk(std::size_t bytes) { return ::operator new (bytes, std::align_val_t{kHugePageBytes}); }

void UnmapChunk(void* chunk, std::size_t) { ::operator delete (chunk, std::align_val_t{kHugePageBytes}); }

#endif

}  // namespace

RecordStore::Chunk::Chunk() : records_(static_cast<StoredRecord*>(MapChunk(kChunkBytes))) {}

RecordStore::Chunk::Chunk(Chunk&& other) noexcept : records_(other.records_) { other.records_ = nullptr; }

RecordStore::Chunk::~Chunk() {
  if (records_ != nullptr) UnmapChunk(records_, kChunkBytes);
}

TelemetryRecord RecordStore::RecordAt(int i) const {
  const StoredRecord& stored = Slot(i);
  TelemetryRecord record;
  WriteHousekeepingValues(stored.housekeeping, record.values);
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    record.values[kFirstTemperatureChannel + panel] = TemperatureValue(stored.experiment, panel);
    record.curves[panel] = CurveOf(stored.experiment, panel);
  }
  record.received_ms = stored.received_ms;
  return record;
}

double RecordStore::ValueAt(int i, int channel) const {
  const StoredRecord& stored = Slot(i);
  if (channel < kHousekeepingChannelCount) return HousekeepingValue(stored.housekeeping, channel);
  return TemperatureValue(stored.experiment, channel - kFirstTemperatureChannel);
}

void RecordStore::AppendRecord(const HousekeepingBytes& housekeeping, std::int64_t received_ms) {
  if (count_ == static_cast<int>(chunks_.size()) * kChunkRecords) chunks_.emplace_back();
  ++count_;
  new (&Slot(count_)) StoredRecord{received_ms, housekeeping, ExperimentBytes{}};
}

ExperimentBytes* RecordStore::LatestExperiment() {
  if (count_ == 0) return nullptr;
  return &Slot(count_).experiment;
}

void RecordStore::ResetRecordStore() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  count_ = 0;
}

}  // namespace zk5
