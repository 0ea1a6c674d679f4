#pragma once

// The KISS framing of a TNC's serial line, of any frames:
//
//   FEND cmd <data> FEND      FEND = 0xC0
//
// Inside a frame, a data byte 0xC0 is written FESC TFEND (0xDB 0xDC) and a data
// byte 0xDB is written FESC TFESC (0xDB 0xDD). Every FEND ends the frame in
// progress and opens the next one; bytes before the first FEND of a stream and
// after its last one belong to frames whose other end was not received.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace zk5 {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Turns a byte stream into unescaped frames (command byte first), handed on
// as on_frame(bytes, length). So that no file can make a frame take unbounded
// memory, only the first kMaxFrameBytes of a frame are kept; `length` is the
// frame's whole unescaped length.
class KissDeframer {
 public:
  static constexpr std::size_t kMaxFrameBytes = 64 * 1024;

  KissDeframer() : frame_(256) {}  // room for any frame the satellite sends

  template <class OnFrame>
  void Feed(std::span<const std::uint8_t> bytes, OnFrame&& on_frame) {
    const std::uint8_t* next = bytes.data();
    const std::uint8_t* const end = next + bytes.size();
    const std::uint8_t* fend = nullptr;  // the first FEND at or after `next` once searched, else `end`
    while (next != end) {
      if (fend < next) fend = Find(next, end, kFend);
      if (!in_frame_) {
        next = fend;
        if (next == end) return;
        ++next;
        OpenFrame();
      } else if (escaped_) {
        escaped_ = false;
        if (*next == kFend) continue;  // a FEND still ends the frame; the FESC is dropped
        const std::uint8_t byte = *next == kTfend ? kFend : *next == kTfesc ? kFesc : *next;
        Keep(&byte, &byte + 1);
        ++next;
      } else {
        // Copy the plain run up to the next special byte in one go.
        const std::uint8_t* special = Find(next, fend, kFesc);
        Keep(next, special);
        next = special;
        if (next == end) return;
        if (*next == kFesc) {
          escaped_ = true;
        } else {
          if (length_ > 0) on_frame(std::span<const std::uint8_t>(frame_.data(), kept_), length_);
          OpenFrame();
        }
        ++next;
      }
    }
  }

 private:
  static const std::uint8_t* Find(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t byte) {
    const void* found = std::memchr(from, byte, static_cast<std::size_t>(to - from));
    return found ? static_cast<const std::uint8_t*>(found) : to;
  }

  // Inlined: it runs for every plain run and every escaped byte.
  [[gnu::always_inline]] void Keep(const std::uint8_t* from, const std::uint8_t* to) {
    const std::size_t count = static_cast<std::size_t>(to - from);
    const std::size_t kept = std::min(count, kMaxFrameBytes - kept_);
    if (kept_ + kept > frame_.size())
      frame_.resize(std::min(std::max(kept_ + kept, 2 * frame_.size()), kMaxFrameBytes));
    std::memcpy(frame_.data() + kept_, from, kept);
    kept_ += kept;
    length_ += count;
  }

  void OpenFrame() {
    kept_ = 0;
    length_ = 0;
    in_frame_ = true;
    escaped_ = false;
  }

  std::vector<std::uint8_t> frame_;  // the frame's first kept_ bytes; grows, never shrinks
  std::size_t kept_ = 0;
  std::size_t length_ = 0;  // unescaped bytes of the frame in progress, kept or not
  bool in_frame_ = false;   // a FEND has been met, so the bytes belong to a frame
  bool escaped_ = false;    // the byte before was FESC
};

}  // namespace zk5
