#include "core/record_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/iv_figures.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace zk5 {
namespace {

#if defined(__unix__)

// Chunks are mapped straight from the system, not taken from the heap, so
// that a reset surely gives their memory back. Fresh pages come zeroed by the
// system, which a record's experiment bytes rely on, and are written once,
// when records arrive. (Huge pages were tried:
// with the system's usual setting they are made on the first touch, by
// compacting memory, which stalled a load for tens of milliseconds a chunk
// and made it slower in all.)
void* MapChunk(std::size_t bytes) {
  void* chunk = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (chunk == MAP_FAILED) throw std::bad_alloc();
  return chunk;
}

void UnmapChunk(void* chunk, std::size_t bytes) { munmap(chunk, bytes); }

#else

void* MapChunk(std::size_t bytes) {
  void* chunk = std::calloc(1, bytes);
  if (chunk == nullptr) throw std::bad_alloc();
  return chunk;
}

void UnmapChunk(void* chunk, std::size_t) { std::free(chunk); }

#endif

}  // namespace

RecordStore::Chunk::Chunk() : memory_(static_cast<std::uint8_t*>(MapChunk(kChunkBytes))) {}

RecordStore::Chunk::Chunk(Chunk&& other) noexcept : memory_(other.memory_) { other.memory_ = nullptr; }

RecordStore::Chunk::~Chunk() {
  if (memory_ != nullptr) UnmapChunk(memory_, kChunkBytes);
}

TelemetryRecord RecordStore::RecordAt(int i) const {
  const Place at = PlaceOf(i);
  TelemetryRecord record;
  WriteValues(at, record.values);
  for (int panel = 0; panel < kIvCurveCount; ++panel) record.curves[panel] = CurveOf(Experiment(at), panel);
  record.received_ms = at.chunk.Times()[at.slot];
  return record;
}

void RecordStore::ChannelValuesAt(int i, std::array<double, kChannelCount>& values) const {
  WriteValues(PlaceOf(i), values);
}

void RecordStore::WriteValues(const Place& at, std::array<double, kChannelCount>& values) {
  WriteHousekeepingValues(Housekeeping(at), values);
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    values[kFirstTemperatureChannel + panel] = TemperatureValue(Experiment(at), panel);
  }
}

double RecordStore::ValueAt(int i, int channel) const {
  const Place at = PlaceOf(i);
  if (channel < kHousekeepingChannelCount) return HousekeepingValue(Housekeeping(at), channel);
  return TemperatureValue(Experiment(at), channel - kFirstTemperatureChannel);
}

std::int64_t RecordStore::ReceivedMsAt(int i) const {
  const Place at = PlaceOf(i);
  return at.chunk.Times()[at.slot];
}

template <class Write>
void RecordStore::ForEachBlock(int first, int last, Write write) const {
  for (int r = first; r <= last;) {
    const Place at = PlaceOf(r);
    const int count = std::min(kBlockRecords - at.slot % kBlockRecords, last - r + 1);
    write(at, count, static_cast<std::size_t>(r - first));
    r += count;
  }
}

std::vector<double> RecordStore::ChannelColumn(int channel, int first, int last) const {
  std::vector<double> values(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  ForEachBlock(first, last, [&](const Place& at, int count, std::size_t index) {
    if (channel < kHousekeepingChannelCount) {
      WriteHousekeepingColumn(channel, Housekeeping(at), count, &values[index]);
    } else {
      WriteTemperatureColumn(channel - kFirstTemperatureChannel, Experiment(at), count, &values[index]);
    }
  });
  return values;
}

std::vector<double> RecordStore::FigureColumn(int number, int first, int last) const {
  std::vector<double> values(static_cast<std::size_t>(std::max(last - first + 1, 0)));
  ForEachBlock(first, last, [&](const Place& at, int count, std::size_t index) {
    WriteIvFigureColumn(number, FigureKeys(at), count, &values[index]);
  });
  return values;
}

void RecordStore::AppendRecord(const FrameBytes& housekeeping_frame, std::int64_t received_ms) {
  if (count_ == static_cast<int>(chunks_.size()) * kChunkRecords) chunks_.emplace_back();
  ++count_;
  const Place at = PlaceOf(count_);
  at.chunk.Times()[at.slot] = received_ms;
  if (received_ms != kUnknownTime) ++timed_count_;
  KeepHousekeepingBytes(housekeeping_frame, {HousekeepingColumns(at), kColumnStride});
  // Its experiment bytes are 0 as the chunk came: a place is written only
  // for the record appended there, and a reset gives the chunks back.
}

void RecordStore::WriteExperiment(const FrameBytes& experiment_frame) {
  if (count_ == 0) return;
  const Place at = PlaceOf(count_);
  KeepExperimentBytes(experiment_frame, {ExperimentColumns(at), kColumnStride});
  KeepIvFigureKeys(experiment_frame, {FigureKeyColumns(at), kColumnStride});
}

void RecordStore::ResetRecordStore() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  count_ = 0;
  timed_count_ = 0;
}

}  // namespace zk5
