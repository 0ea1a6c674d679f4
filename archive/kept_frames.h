#pragma once

// Which of the archive's timed frames are kept: the rule of a SatNOGS batch
// (input/satnogs_export.h) applied to every frame the archive holds. Frames
// are handed over in time order, equal times in the order they were added;
// a frame is left out when its bytes equal those of a kept frame at most
// kDuplicateWindowMs before it: the same frame heard again, by another
// station or once more by the same one.
//
// Only kept frames of the last kDuplicateWindowMs can leave a frame out, so
// only those are remembered: the memory stays that of ten minutes of frames
// however long the archive.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zk5 {

class KeptFrames {
 public:
  // The tag of the kept frame this one repeats (the caller's: a pass
  // number, say), or nullopt when this frame is kept, with `tag`.
  std::optional<int> Repeated(std::span<const std::uint8_t> bytes, std::int64_t received_ms, int tag);

 private:
  struct KeptAt {
    std::int64_t received_ms;
    const std::string* bytes;  // the key of its entry, which lives at least as long
  };
  // Eight bytes a step: a frame's hash costs a few nanoseconds, a third of
  // the standard library's byte-wise one.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const;
  };

  void ForgetBefore(std::int64_t received_ms);

  std::unordered_map<std::string, int, Hash, std::equal_to<>> kept_;  // bytes -> tag
  std::deque<KeptAt> order_;                                          // the kept frames still remembered, oldest first
};

}  // namespace zk5
