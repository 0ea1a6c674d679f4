#include "archive/kept_frames.h"

#include "input/satnogs_export.h"

namespace zk5 {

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
