#pragma once

// The housekeeping frame: which of its bytes a record keeps, and how its
// channels 0 to 69 are computed from them.

#include <array>
#include <cstdint>

#include "core/channel_table.h"
#include "core/frame_bytes.h"

namespace zk5 {

inline constexpr int kHousekeepingChannelCount = 70;

// The bytes of a housekeeping frame its channels are read from: positions
// 17-22 and 43-122. Positions 23-42 feed no channel and are not kept.
class HousekeepingBytes {
 public:
  explicit HousekeepingBytes(const FrameBytes& frame);

  // Byte at frame position p, for p in 17..22 or 43..122.
  constexpr int operator()(int p) const { return bytes_[Index(p)]; }

 private:
  static constexpr int kFirstRun = 17;   // positions 17-22 ...
  static constexpr int kSecondRun = 43;  // ... then 43-122
  static constexpr int kFirstRunLength = 6;
  static constexpr int kSize = kFirstRunLength + 122 - kSecondRun + 1;

  static constexpr int Index(int p) { return p < kSecondRun ? p - kFirstRun : p - kSecondRun + kFirstRunLength; }

  std::array<std::uint8_t, kSize> bytes_;
};

// Channels 0 to 69 in engineering units, into values[0..69].
void WriteHousekeepingValues(const HousekeepingBytes& bytes, std::array<double, kChannelCount>& values);

// One of channels 0 to 69: the same double WriteHousekeepingValues gives it.
double HousekeepingValue(const HousekeepingBytes& bytes, int channel);

}  // namespace zk5
