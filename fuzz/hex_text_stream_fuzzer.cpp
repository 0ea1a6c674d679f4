// Any bytes read as a hex-text capture: nothing may crash, and a record
// needs a line of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/null_listener.h"
#include "input/hex_text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zk5::RecordStore store;  // kept between inputs: only its count is reset
  store.ResetRecordStore();
  zk5::NullListener listener;
  zk5::HexTextStream stream(store, listener);
  zk5::FeedInBlocks(data, size, [&](std::span<const char> block) { stream.Feed(block); });
  stream.Finish();
  const auto line_ends = std::count_if(data, data + size, [](std::uint8_t c) { return c == '\r' || c == '\n'; });
  if (store.RecordCount() > line_ends + 1) __builtin_trap();
  return 0;
}
