// Any bytes read as a SatNOGS frame export: nothing may crash, every frame
// decoded or dropped came from a line of its own, a record needs a frame of
// its own, and every record has a time within 1990-2100.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/null_listener.h"
#include "input/satnogs_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zk5::RecordStore store;
  zk5::NullListener listener;
  zk5::SatnogsBatch batch;
  zk5::FeedInBlocks(data, size, [&](std::span<const char> block) { batch.Feed(block); });
  batch.EndOfFile();
  const zk5::SatnogsCounts counts = batch.DecodeInto(store, listener);
  const auto lines = 1 + std::count(data, data + size, '\n') + std::count(data, data + size, '\r');
  if (counts.decoded + counts.duplicates + counts.malformed_lines > lines) __builtin_trap();
  if (store.RecordCount() > counts.decoded) __builtin_trap();
  for (int r = 1; r <= store.RecordCount(); ++r) {
    const std::int64_t time = store.ReceivedMsAt(r);
    if (time < zk5::kEarliestReceptionMs || time > zk5::kLatestReceptionMs) __builtin_trap();
  }
  return 0;
}
