#pragma once

// KISS captures: AX.25 frames in the KISS framing of a TNC's serial line.
//
//   FEND cmd <AX.25 frame> FEND      FEND = 0xC0
//
// Inside a frame, a data byte 0xC0 is written FESC TFEND (0xDB 0xDC) and a data
// byte 0xDB is written FESC TFESC (0xDB 0xDD). Every FEND ends the frame in
// progress and opens the next one; bytes before the first FEND of a file and
// after its last one belong to frames whose other end was not recorded.
//
// Of the unescaped frame, byte 1 is the KISS command byte and the AX.25 frame
// follows: destination address (7 bytes), source address (7 bytes: six
// callsign characters, each shifted left one bit, then the SSID byte), control
// and PID. Only frames from the satellite's callsign ZBRLK5 (any SSID) are
// decoded. A frame's "count" is its length with the command byte and the
// closing FEND: 124 for a 122-byte housekeeping frame.
//
// A timestamped capture has before a frame a timestamp frame: command byte 9
// and 8 data bytes, the frame's reception time in milliseconds since
// 1970-01-01 UTC, big-endian. A timestamp frame is never decoded; its time
// goes to the frame right after it, and only to that one. A command-9 frame
// of any other length is skipped and leaves the next frame without a time.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/frame_bytes.h"
#include "core/reception_time.h"
#include "core/record_store.h"
#include "input/load_listener.h"

namespace zk5 {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;
inline constexpr std::uint8_t kTimestampCommand = 9;
inline constexpr std::size_t kTimestampBytes = 8;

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

// True when an AX.25 frame reaches the end of its source address and that
// address is the satellite's callsign ZBRLK5, under any SSID.
bool FromSatellite(std::span<const std::uint8_t> ax25);

// The AX.25 bytes of an unescaped KISS frame when it is one to decode: long
// enough to hold the source address, not a command-9 frame, and from the
// satellite. nullopt for any other frame.
std::optional<std::span<const std::uint8_t>> SatelliteFrame(std::span<const std::uint8_t> kiss_frame);

// The time of an unescaped command-9 frame of `length` bytes: its 8 data
// bytes read big-endian, or kUnknownTime when it has another length or the
// time lies outside 1990-2100.
std::int64_t TimestampOf(std::span<const std::uint8_t> kiss_frame, std::size_t length);


// Decodes a KISS byte stream handed over in blocks of any size: every frame
// from the satellite is reported to the listener and decoded, and a
// housekeeping frame gives the record it begins its reception time.
class KissStream {
 public:
  KissStream(RecordStore& store, LoadListener& listener) : store_(store), listener_(listener) {}

  // A capture's bytes: a frame's time is that of the timestamp frame right
  // before it in the stream.
  void Feed(std::span<const char> block);
  // Bytes a TNC delivered at `received_ms`: every frame that ends in them
  // was received then, as the live recording writes it before the frame;
  // timestamp frames in the stream give no time.
  void Feed(std::span<const char> block, std::int64_t received_ms);

 private:
  void DecodeFrame(std::span<const std::uint8_t> kiss_frame, std::size_t length, std::int64_t received_ms);

  RecordStore& store_;
  LoadListener& listener_;
  KissDeframer deframer_;
  FrameBytes frame_;
  std::int64_t pending_time_ = kUnknownTime;  // of a timestamp frame, for the frame after it
};

// Reads one KISS capture into the store, reporting every accepted frame, then
// tells the listener the file is finished, also when it could not be opened.
// Returns false when the file could not be opened.
bool ReadKissCapture(const std::string& path, RecordStore& store, LoadListener& listener,
                     std::vector<char>& block_buffer);

}  // namespace zk5
