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
// however long the archive. They lie in the order they were kept, their
// bytes one after the other, and a hash table of their places finds a
// frame's equal with one hash of its bytes.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk5 {

class KeptFrames {
 public:
  // The tag of the kept frame this one repeats (the caller's: a pass
  // number, say), or nullopt when this frame is kept, with `tag`.
  std::optional<int> Repeated(std::span<const std::uint8_t> bytes, std::int64_t received_ms, int tag);

 private:
  struct Kept {
    std::int64_t received_ms;
    std::uint64_t hash;
    std::size_t offset;  // of its bytes in bytes_
    std::size_t length;
    int tag;
  };

  static std::uint64_t Hash(std::span<const std::uint8_t> bytes);
  void ForgetBefore(std::int64_t received_ms);
  bool Equal(const Kept& kept, std::uint64_t hash, std::span<const std::uint8_t> bytes) const;
  void Rebuild();

  std::deque<Kept> window_;         // the kept frames remembered, oldest first
  std::uint64_t first_number_ = 0;  // the number of window_.front() among all frames kept
  std::string bytes_;               // their bytes, from bytes_start_ on
  std::size_t bytes_start_ = 0;
  // Open addressing, linear probing: 0 an empty slot, else the number of a
  // kept frame + 1. A slot of a frame forgotten since stays taken until the
  // table is rebuilt, so that no probe stops short at it.
  std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(64, 0);
  std::size_t taken_slots_ = 0;
};

}  // namespace zk5
