#pragma once

// KISS captures: AX.25 frames in the KISS framing of a TNC's serial line
// (the framing itself: kiss_deframer.h).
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

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_bytes.h"
#include "core/reception_time.h"
#include "core/record_store.h"
#include "input/kiss_deframer.h"
#include "input/load_listener.h"

namespace zk5 {

inline constexpr std::uint8_t kTimestampCommand = 9;
inline constexpr std::size_t kTimestampBytes = 8;
// Both addresses, and nothing less: the source SSID byte is the last byte an
// AX.25 frame must reach to be examined.
inline constexpr std::size_t kMinAx25Bytes = 14;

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
// Cuts a timestamped KISS stream into its frames, each handed on with the
// time of the timestamp frame right before it (kUnknownTime without one);
// timestamp frames themselves are not handed on.
class TimestampedKissFrames {
 public:
  template <class OnFrame>
  void Feed(std::span<const std::uint8_t> bytes, OnFrame&& on_frame) {
    deframer_.Feed(bytes, [&](std::span<const std::uint8_t> kiss_frame, std::size_t length) {
      if (kiss_frame[0] == kTimestampCommand) {
        pending_time_ = TimestampOf(kiss_frame, length);
      } else {
        on_frame(kiss_frame, length, std::exchange(pending_time_, kUnknownTime));
      }
    });
  }

 private:
  KissDeframer deframer_;
  std::int64_t pending_time_ = kUnknownTime;
};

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
  TimestampedKissFrames frames_;  // a capture's frames, with their timestamps
  KissDeframer deframer_;         // a live stream's frames
  FrameBytes frame_;
};

// Reads one KISS capture into the store, reporting every accepted frame, then
// tells the listener the file is finished, also when it could not be opened.
// Returns false when the file could not be opened.
// Hands every frame from the satellite in a KISS capture to `on_frame`,
// with its reception time (kUnknownTime without one), decoding nothing.
// False when the file cannot be opened.
bool ForEachSatelliteFrame(const std::string& path, std::vector<char>& block_buffer,
                           const std::function<void(std::span<const std::uint8_t>, std::int64_t)>& on_frame);

bool ReadKissCapture(const std::string& path, RecordStore& store, LoadListener& listener,
                     std::vector<char>& block_buffer);

}  // namespace zk5
