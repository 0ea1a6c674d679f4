/*
 * Picks the satellite's frames out of KISS streams and decodes them. Bytes pass through
 * TimestampedKissFrames for captures or a plain KissDeframer for live blocks. SatelliteFrame keeps
 * only non-timestamp frames from the satellite, and KissStream reports each one to the listener
 * before decoding its AX.25 bytes. ForEachSatelliteFrame walks a capture the same way, without a
 * store or listener.
 */
#include "input/kiss_reader.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "core/frame_kind.h"
#include "input/capture_file.h"

namespace zk5 {
namespace {

constexpr std::size_t kSourceCallsignOffset = 7;  // in the AX.25 frame
constexpr std::string_view kSatelliteCallsign = "ZBRLK5";

// The count a KISS frame has: its unescaped bytes and the closing FEND.
int KissCount(std::size_t length) {
  // The closing FEND adds one, and the sum is capped at the int maximum for an oversized frame.
  return static_cast<int>(std::min<std::size_t>(length + 1, std::numeric_limits<int>::max()));
}

}  // namespace

bool FromSatellite(std::span<const std::uint8_t> ax25) {
  if (ax25.size() < kMinAx25Bytes) return false;
  const auto callsign = ax25.subspan(kSourceCallsignOffset, kSatelliteCallsign.size());
  // Each callsign character is stored shifted left one bit, so the byte is shifted back before
  // comparing. The SSID byte at offset 13 is not compared.
  return std::equal(callsign.begin(), callsign.end(), kSatelliteCallsign.begin(),
                    [](std::uint8_t shifted, char c) { return (shifted >> 1) == static_cast<std::uint8_t>(c); });
}

std::optional<std::span<const std::uint8_t>> SatelliteFrame(std::span<const std::uint8_t> kiss_frame) {
  if (kiss_frame.empty() || kiss_frame[0] == kTimestampCommand) return std::nullopt;
  const auto ax25 = kiss_frame.subspan(1);
  if (!FromSatellite(ax25)) return std::nullopt;
  return ax25;
}

std::int64_t TimestampOf(std::span<const std::uint8_t> kiss_frame, std::size_t length) {
  // Only exactly nine bytes, the command and eight data bytes, make a timestamp. The bytes are
  // read most significant first.
  if (length != 1 + kTimestampBytes) return kUnknownTime;
  std::uint64_t time = 0;
  for (const std::uint8_t byte : kiss_frame.subspan(1, kTimestampBytes)) time = time << 8 | byte;
  return PlausibleTimeOrUnknown(static_cast<std::int64_t>(time));
}

void KissStream::DecodeFrame(std::span<const std::uint8_t> kiss_frame, std::size_t length, std::int64_t received_ms) {
  if (const auto ax25 = SatelliteFrame(kiss_frame)) {
    listener_.KissFrameAccepted(KissCount(length), *ax25, received_ms);
    frame_.Assign(*ax25);
    const bool housekeeping = length == static_cast<std::size_t>(kHousekeepingFrameBytes) + 1;
    // The call is qualified because the member DecodeFrame hides the free function of that name.
    // The length includes the command byte, so a 122-byte housekeeping frame arrives as 123.
    zk5::DecodeFrame(housekeeping ? FrameKind::kHousekeeping : FrameKind::kExperiment, frame_, received_ms, store_);
  }
  // Events pass after every KISS frame, including rejected ones.
  listener_.PassPendingEvents();
}

// A timestamp is kept for the next frame, whatever that frame turns out to
// be: a frame rejected, an experiment frame or a second timestamp uses it up.
void KissStream::Feed(std::span<const char> block) {
  frames_.Feed({reinterpret_cast<const std::uint8_t*>(block.data()), block.size()},
               [this](std::span<const std::uint8_t> kiss_frame, std::size_t length, std::int64_t received_ms) {
                 DecodeFrame(kiss_frame, length, received_ms);
               });
}

void KissStream::Feed(std::span<const char> block, std::int64_t received_ms) {
  const std::int64_t time = PlausibleTimeOrUnknown(received_ms);
  // This overload uses its own deframer, so the two Feed overloads do not share a frame in
  // progress. Command-9 frames reach DecodeFrame and are rejected there.
  deframer_.Feed({reinterpret_cast<const std::uint8_t*>(block.data()), block.size()},
                 [this, time](std::span<const std::uint8_t> kiss_frame, std::size_t length) {
                   DecodeFrame(kiss_frame, length, time);
                 });
}

bool ForEachSatelliteFrame(const std::string& path, std::vector<char>& block_buffer,
                           const std::function<void(std::span<const std::uint8_t>, std::int64_t)>& on_frame) {
  CaptureFile file(path);
  if (!file.IsOpen()) return false;
  TimestampedKissFrames frames;
  for (auto block = file.NextBlock(block_buffer); !block.empty(); block = file.NextBlock(block_buffer)) {
    frames.Feed({reinterpret_cast<const std::uint8_t*>(block.data()), block.size()},
                [&](std::span<const std::uint8_t> kiss_frame, std::size_t, std::int64_t received_ms) {
                  if (const auto ax25 = SatelliteFrame(kiss_frame)) on_frame(*ax25, received_ms);
                });
  }
  return true;
}

bool ReadKissCapture(const std::string& path, RecordStore& store, LoadListener& listener,
                     std::vector<char>& block_buffer) {
  KissStream stream(store, listener);
  // Nothing is flushed at the end: bytes after the last FEND belong to a frame that was not
  // received whole.
  return ReadCaptureBlocks(
      path, listener, block_buffer, [&](std::span<const char> block) { stream.Feed(block); }, [] {});
}

}  // namespace zk5
