#include "archive/kept_frames.h"

#include <cstring>

#include "input/satnogs_export.h"

namespace zk5 {

// Eight bytes a step: a frame's hash costs a few nanoseconds.
std::uint64_t KeptFrames::Hash(std::span<const std::uint8_t> bytes) {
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
  return hash;
}

bool KeptFrames::Equal(const Kept& kept, std::uint64_t hash, std::span<const std::uint8_t> bytes) const {
  return kept.hash == hash && kept.length == bytes.size() &&
         std::memcmp(bytes_.data() + kept.offset, bytes.data(), bytes.size()) == 0;
}

std::optional<int> KeptFrames::Repeated(std::span<const std::uint8_t> bytes, std::int64_t received_ms, int tag) {
  ForgetBefore(received_ms - kDuplicateWindowMs);
  const std::uint64_t hash = Hash(bytes);
  const std::size_t mask = slots_.size() - 1;
  std::optional<std::size_t> free_slot;  // the first slot of a forgotten frame on the way
  std::size_t slot = hash & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::uint64_t number = slots_[slot] - 1;
    if (number < first_number_) {
      if (!free_slot) free_slot = slot;
    } else if (const Kept& kept = window_[number - first_number_]; Equal(kept, hash, bytes)) {
      return kept.tag;
    }
  }
  if (!free_slot) ++taken_slots_;
  slots_[free_slot.value_or(slot)] = first_number_ + window_.size() + 1;
  window_.push_back({received_ms, hash, bytes_.size(), bytes.size(), tag});
  bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (2 * taken_slots_ > slots_.size()) Rebuild();
  return std::nullopt;
}

// A kept frame older than the window can leave out no later frame. The
// bytes of forgotten frames go once they are half of what is held.
void KeptFrames::ForgetBefore(std::int64_t received_ms) {
  while (!window_.empty() && window_.front().received_ms < received_ms) {
    window_.pop_front();
    ++first_number_;
  }
  bytes_start_ = window_.empty() ? bytes_.size() : window_.front().offset;
  if (bytes_start_ > 64 * 1024 && 2 * bytes_start_ > bytes_.size()) {
    bytes_.erase(0, bytes_start_);
    for (Kept& kept : window_) kept.offset -= bytes_start_;
    bytes_start_ = 0;
  }
}

// A table of at least four slots a remembered frame, holding only those.
void KeptFrames::Rebuild() {
  std::size_t size = 64;
  while (size < 4 * window_.size()) size *= 2;
  slots_.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < window_.size(); ++i) {
    std::size_t slot = window_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = first_number_ + i + 1;
  }
  taken_slots_ = window_.size();
}

}  // namespace zk5
