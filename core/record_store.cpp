#include "core/record_store.h"

namespace zk5 {

TelemetryRecord& RecordStore::Slot(int i) const {
  const int offset = i - 1;
  return (*chunks_[offset / kChunkRecords])[offset % kChunkRecords];
}

const TelemetryRecord* RecordStore::RecordAt(int i) const {
  if (i < 1 || i > count_) return nullptr;
  return &Slot(i);
}

TelemetryRecord& RecordStore::AppendRecord() {
  if (count_ == static_cast<int>(chunks_.size()) * kChunkRecords) {
    chunks_.push_back(std::make_unique<Chunk>());
  }
  ++count_;
  TelemetryRecord& record = Slot(count_);
  record = TelemetryRecord{};
  return record;
}

TelemetryRecord* RecordStore::LatestRecord() {
  if (count_ == 0) return nullptr;
  return &Slot(count_);
}

}  // namespace zk5
