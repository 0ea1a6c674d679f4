#pragma once

// One frame's bytes as a capture reader hands them to a decoder.
//
// Position p (1..130) holds byte p of the AX.25 frame, counted from the first
// byte of the destination address. Positions 1-16 are the address, control and
// protocol-identifier fields; the telemetry (the information field) starts at
// position 17. Positions a frame does not reach read as 0.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace zk5 {

class FrameBytes {
 public:
  static constexpr int kPositions = 130;
  static constexpr int kFirstInformationPosition = 17;

  // Byte at 1-based position p; p must lie in 1..kPositions.
  constexpr int operator()(int p) const { return bytes_[p - 1]; }
  void Set(int p, std::uint8_t value) { bytes_[p - 1] = value; }
  void Clear() { bytes_.fill(0); }

  // Positions 1..n from the frame's first n bytes (n at most kPositions), and
  // 0 above them, so a frame is decoded from its own bytes only.
  void Assign(std::span<const std::uint8_t> frame) {
    const std::size_t n = std::min(frame.size(), bytes_.size());
    std::copy_n(frame.begin(), n, bytes_.begin());
    std::fill(bytes_.begin() + n, bytes_.end(), 0);
  }

 private:
  std::array<std::uint8_t, kPositions> bytes_{};
};

}  // namespace zk5
