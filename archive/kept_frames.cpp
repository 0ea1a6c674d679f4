#include "archive/kept_frames.h"

#include <cstring>

#include "input/satnogs_export.h"

namespace zk5 {

std::size_t KeptFrames::Hash::operator()(std::string_view bytes) const {
  constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDULL;
  std::uint64_t hash = bytes.size() * 0x9E3779B97F4A7C15ULL;
  const auto mix = [&](std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  };
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    mix(word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
  mix(tail);
  return static_cast<std::size_t>(hash);
}

std::optional<int> KeptFrames::Repeated(std::span<const std::uint8_t> bytes, std::int64_t received_ms, int tag) {
  ForgetBefore(received_ms - kDuplicateWindowMs);
  const std::string_view key(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto found = kept_.find(key); found != kept_.end()) return found->second;
  const auto kept = kept_.emplace(std::string(key), tag).first;
  order_.push_back({received_ms, &kept->first});
  return std::nullopt;
}

// A kept frame older than the window can leave out no later frame. Every
// entry left is younger, so a frame whose bytes have an entry repeats it.
void KeptFrames::ForgetBefore(std::int64_t received_ms) {
  while (!order_.empty() && order_.front().received_ms < received_ms) {
    kept_.erase(*order_.front().bytes);
    order_.pop_front();
  }
}

}  // namespace zk5
