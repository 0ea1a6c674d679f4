// Any bytes read as a KISS capture: nothing may crash, every accepted frame
// is a complete one, and a record needs a frame of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/null_listener.h"
#include "input/kiss_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zk5::RecordStore store;  // kept between inputs: only its count is reset
  store.ResetRecordStore();
  zk5::NullListener listener;
  zk5::KissStream stream(store, listener);
  zk5::FeedInBlocks(data, size, [&](std::span<const char> block) { stream.Feed(block); });
  const auto fends = std::count(data, data + size, zk5::kFend);
  if (listener.accepted > fends || store.RecordCount() > listener.accepted) __builtin_trap();
  return 0;
}
