#pragma once

#include "input/load_listener.h"

namespace zk5 {

// A load nobody watches; counts what it is told so the fuzzers can check it.
class NullListener : public QuietLoadListener {
 public:
  void KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t) override {
    if (count < static_cast<int>(ax25.size()) + 2) __builtin_trap();
    ++accepted;
  }

  long accepted = 0;
};

// Cuts the input into blocks whose sizes come from its first byte, so that
// lines and frames cross block boundaries in every way.
template <class Feed>
void FeedInBlocks(const std::uint8_t* data, std::size_t size, Feed&& feed) {
  if (size == 0) return;
  const std::size_t block = 1 + data[0] % 64;
  for (std::size_t at = 1; at < size; at += block) {
    const std::size_t length = std::min(block, size - at);
    feed(std::span<const char>(reinterpret_cast<const char*>(data + at), length));
  }
}

}  // namespace zk5
