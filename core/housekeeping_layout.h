#pragma once

// Where the housekeeping frame holds the raw field of each of its channels
// 0 to 69, positions as in FrameBytes (information field from position 17):
//
//   17-18   word, little-endian                       channel 0
//   19-20   word, little-endian                       channel 1
//   21-22   word, little-endian, bits 2-13 used       channel 2
//   23-42   not read
//   43-49   one byte each                             channels 3-9
//   50-72   block A: eighteen 10-bit fields           channels 10-27
//   73-76   one byte each                             channels 28-31
//   77-82   block B: four 12-bit fields               channels 32-35
//   83-86   one byte each                             channels 36-39
//   87-92   block B                                   channels 40-43
//   93-97   one byte each                             channels 44-48
//   98-103  block B                                   channels 49-52
//   104-107 one byte each                             channels 53-56
//   108-113 block B                                   channels 57-60
//   114-122 one byte each                             channels 61-69
//
// Block A is one little-endian bit string: b(50) holds its bits 0-7, b(51)
// bits 8-15, and so on; field k is bits 10k..10k+9, and the top four bits of
// b(72) belong to no field. A block B is big-endian: its six bytes read as a
// 48-bit number, most significant first, hold Q1..Q4 as four 12-bit fields
// from the top down. Every raw field is unsigned.
//
// The decoder reads the frame from this table, and so do the descriptions of
// the frame (the Kaitai Struct file, the channel reference).

#include <array>

#include "core/channel_table.h"

namespace zk5 {

inline constexpr int kHousekeepingChannelCount = 70;

enum class Field {
  kWordLE,     // two bytes, little-endian
  kCounter12,  // two bytes, little-endian, of which bits 2-13 (the word & 0x3FFC)
  kByte,       // one byte
  kBlockA10,   // 10-bit fields of a little-endian bit string, five bytes holding four
  kBlockB12,   // 12-bit fields of a big-endian bit string, three bytes holding two
};

inline constexpr int kCounter12Mask = 0x3FFC;

// Channels first_channel .. first_channel + channel_count - 1, their fields
// one after another from first_position on.
struct Segment {
  int first_channel;
  int channel_count;
  int first_position;
  Field field;
};

inline constexpr std::array<Segment, 13> kHousekeepingLayout{{
    {0, 2, 17, Field::kWordLE},
    {2, 1, 21, Field::kCounter12},
    {3, 7, 43, Field::kByte},
    {10, 18, 50, Field::kBlockA10},
    {28, 4, 73, Field::kByte},
    {32, 4, 77, Field::kBlockB12},
    {36, 4, 83, Field::kByte},
    {40, 4, 87, Field::kBlockB12},
    {44, 5, 93, Field::kByte},
    {49, 4, 98, Field::kBlockB12},
    {53, 4, 104, Field::kByte},
    {57, 4, 108, Field::kBlockB12},
    {61, 9, 114, Field::kByte},
}};

// The segments cover channels 0 to 69 in order, each exactly once.
constexpr bool LayoutCoversChannels0To69() {
  int next = 0;
  for (const Segment& s : kHousekeepingLayout) {
    if (s.first_channel != next) return false;
    next += s.channel_count;
  }
  return next == kHousekeepingChannelCount;
}
static_assert(LayoutCoversChannels0To69());

// The bits one field of the kind takes.
constexpr int FieldBits(Field field) {
  switch (field) {
    case Field::kWordLE:
    case Field::kCounter12:
      return 16;
    case Field::kByte:
      return 8;
    case Field::kBlockA10:
      return 10;
    case Field::kBlockB12:
      return 12;
  }
  return 0;
}

// The positions a segment's fields take, whole bytes (block A's last byte
// included, though its top four bits belong to no field).
constexpr int SegmentBytes(const Segment& s) { return (s.channel_count * FieldBits(s.field) + 7) / 8; }

// The segment holding a housekeeping channel.
constexpr const Segment& SegmentOf(int channel) {
  for (const Segment& s : kHousekeepingLayout) {
    if (channel < s.first_channel + s.channel_count) return s;
  }
  return kHousekeepingLayout.back();
}

// The first and last position a housekeeping channel's raw field takes.
struct PositionRange {
  int first;
  int last;
};

constexpr PositionRange PositionsOf(int channel) {
  const Segment& s = SegmentOf(channel);
  const int first_bit = (channel - s.first_channel) * FieldBits(s.field);
  return {s.first_position + first_bit / 8, s.first_position + (first_bit + FieldBits(s.field) - 1) / 8};
}

// The segments lie one after another, with only positions 23-42 between
// them, and end at position 122.
inline constexpr int kFirstUnreadPosition = 23;
inline constexpr int kUnreadPositions = 20;
inline constexpr int kLastHousekeepingPosition = 122;

constexpr bool SegmentsFollowOneAnother() {
  int next = 17;
  for (const Segment& s : kHousekeepingLayout) {
    if (next == kFirstUnreadPosition) next += kUnreadPositions;
    if (s.first_position != next) return false;
    next += SegmentBytes(s);
  }
  return next == kLastHousekeepingPosition + 1;
}
static_assert(SegmentsFollowOneAnother());

}  // namespace zk5
