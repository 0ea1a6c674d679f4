/*
 * Writes frames in KISS framing, the inverse of KissDeframer.
 */
#include "input/kiss_writer.h"

#include <array>

#include "input/kiss_reader.h"

namespace zk5 {

void AppendKissFrame(std::uint8_t command, std::span<const std::uint8_t> data, std::string& out) {
  // The command byte is written unescaped, between the opening FEND and the data.
  out.push_back(static_cast<char>(kFend));
  out.push_back(static_cast<char>(command));
  for (const std::uint8_t byte : data) {
    if (byte == kFend) {
      out += {static_cast<char>(kFesc), static_cast<char>(kTfend)};
    } else if (byte == kFesc) {
      out += {static_cast<char>(kFesc), static_cast<char>(kTfesc)};
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  out.push_back(static_cast<char>(kFend));
}

void AppendKissTimestamp(std::int64_t milliseconds_since_epoch, std::string& out) {
  const auto time = static_cast<std::uint64_t>(milliseconds_since_epoch);
  std::array<std::uint8_t, 8> big_endian{};
  for (std::size_t i = 0; i < big_endian.size(); ++i) {
    // i = 0 takes bits 56 to 63, so the most significant byte comes first, as TimestampOf reads
    // it. A negative time is written as its two's-complement bits.
    big_endian[i] = static_cast<std::uint8_t>(time >> (8 * (big_endian.size() - 1 - i)));
  }
  AppendKissFrame(kTimestampCommand, big_endian, out);
}

}  // namespace zk5
