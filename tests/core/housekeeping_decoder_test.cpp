/*
 * Tests DecodeHousekeeping, which appends one record per frame and fills channels 0 to 69 from
 * frame bytes with fixed gains and offsets. Some channels are single bytes or little-endian words.
 * Block A packs eighteen 10-bit fields (channels 10 to 27) into bytes 72 down to 50. Block B packs
 * four 12-bit fields into each of four 6-byte blocks, read big-endian. The tests trace worked
 * bytes, the all-zero and all-0xFF extremes, bits no field uses, and random frames against a
 * binary-text reading of the packed blocks.
 */
#include "core/housekeeping_decoder.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>

#include "core/experiment_decoder.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

using fixtures::FrameFilledWith;
using fixtures::FrameWith;

// The record the frame decodes into, a copy of its own.
TelemetryRecord Decode(const FrameBytes& frame) {
  // Each call uses a fresh store, so the frame's record is always record 1.
  RecordStore store;
  DecodeHousekeeping(frame, store);
  return store.RecordAt(1);
}

struct ChannelValue {
  int channel;
  double expected;
};

TEST(DecodeHousekeeping, WorkedExample) {
  const FrameBytes frame = FrameWith({
      {17, 0x2C}, {18, 0x01}, {19, 0x10}, {20, 0x27}, {21, 0x35}, {22, 0x42}, {43, 0x53}, {45, 0x72}, {46, 0x40},
      {50, 0xC8}, {51, 0x01}, {52, 0x03}, {60, 0x64}, {65, 0x2C}, {66, 0x01}, {70, 0x90}, {71, 0x01}, {72, 0x05},
      {73, 0x07}, {77, 0x12}, {78, 0x34}, {79, 0x56}, {80, 0x78}, {81, 0x9A}, {82, 0xBC}, {93, 0x5A}, {122, 0xFF},
  });
  // Channel 2 joins the low six bits of byte 22 above the top six bits of byte 21: (0x42 & 0x3F)
  // << 6 | 0x35 >> 2 = 128 + 13 = 141. In block A, channel 10 is the low 2 bits of byte 51 above
  // byte 50 (0b01_11001000 = 456). Channel 22 takes its field from bytes 66 and 65 as 300, so 300
  // * 3.23 = 969. Block B's bytes 77 to 82 split into 0x123, 0x456, 0x789 and 0xABC.
  const ChannelValue cases[] = {
      {0, 300},
      {1, 10000},
      {2, 141},
      {3, 83 * 0.049},
      {4, 0},
      {5, 23.090000000000003},
      {6, 64 * 1.953},
      {10, 0.395 * 456},
      {11, 0.395 * 192},
      {18, 4.78e-4 * 100 * 100},
      {22, 300 * 3.23},
      {26, 17.10000000000001},
      {27, 0.213 * 320 - 68.1},
      {28, 7},
      {32, 291},
      {33, 1110},
      {34, 1929},
      {35, 2748},
      {44, 90},
      {69, 255},
  };
  const TelemetryRecord& record = Decode(frame);
  for (const auto& [channel, expected] : cases) {
    EXPECT_EQ(record.values[channel], expected) << "channel " << channel;
  }
  // 83 * 0.049 and 300 * 3.23 land exactly on these decimals as doubles.
  EXPECT_EQ(record.values[3], 4.067);
  EXPECT_EQ(record.values[22], 969);
}

TEST(DecodeHousekeeping, AllZeroFrameGivesTheCalibrationOffsets) {
  const TelemetryRecord& record = Decode(FrameBytes{});
  for (int c = 0; c < 70; ++c) {
    // With all raw fields at 0, only the channels that carry an offset differ from 0: channel 5's
    // -55 and the -68.1 of channels 26 and 27.
    const double expected = c == 5 ? -55.0 : (c == 26 || c == 27) ? -68.1 : 0.0;
    EXPECT_EQ(record.values[c], expected) << "channel " << c;
  }
}

TEST(DecodeHousekeeping, AllOnesFrameGivesEveryChannelItsTopValue) {
  const TelemetryRecord& record = Decode(FrameFilledWith(0xFF));
  auto expected = [](int c) -> double {
    if (c <= 1) return 65535;
    if (c == 2) return 4095;
    if (c <= 4) return 255 * 0.049;
    if (c == 5) return 255 * 0.685 - 55;
    if (c <= 9) return 255 * 1.953;
    if (c <= 17) return 0.395 * 1023;
    if (c <= 21) return 4.78e-4 * 1023 * 1023;
    if (c <= 25) return 1023 * 3.23;
    if (c <= 27) return 0.213 * 1023 - 68.1;
    const bool twelve_bit =
        (c >= 32 && c <= 35) || (c >= 40 && c <= 43) || (c >= 49 && c <= 52) || (c >= 57 && c <= 60);
    return twelve_bit ? 4095 : 255;
  };
  for (int c = 0; c < 70; ++c) EXPECT_EQ(record.values[c], expected(c)) << "channel " << c;
}

FrameBytes RandomFrame(std::mt19937& rng) {
  FrameBytes frame;
  for (int p = 1; p <= FrameBytes::kPositions; ++p) frame.Set(p, static_cast<std::uint8_t>(rng()));
  return frame;
}

TEST(DecodeHousekeeping, BitsOutsideEveryFieldChangeNoChannel) {
  struct UnusedBits {
    int position;
    std::uint8_t mask;
  };
  // The two low bits of byte 21, the two top bits of byte 22 and the top nibble of byte 72 lie
  // outside every field, as do the whole bytes listed below.
  std::vector<UnusedBits> unused{{21, 0x03}, {22, 0xC0}, {72, 0xF0}};
  for (int p = 1; p <= 16; ++p) unused.push_back({p, 0xFF});
  for (int p = 23; p <= 42; ++p) unused.push_back({p, 0xFF});
  for (int p = 123; p <= 130; ++p) unused.push_back({p, 0xFF});

  std::mt19937 rng(7);
  const FrameBytes frame = RandomFrame(rng);
  const TelemetryRecord reference = Decode(frame);
  for (const auto& [position, mask] : unused) {
    FrameBytes flipped = frame;
    // Flipping unused bits of a random frame must leave every channel equal to the reference
    // decode.
    flipped.Set(position, static_cast<std::uint8_t>(frame(position) ^ mask));
    const TelemetryRecord& record = Decode(flipped);
    for (int c = 0; c < 70; ++c) {
      EXPECT_EQ(record.values[c], reference.values[c]) << "position " << position << " channel " << c;
    }
  }
}

TEST(DecodeHousekeeping, BlockByteOrders) {
  struct Case {
    int position;
    std::uint8_t value;
    std::vector<ChannelValue> changed;  // every other channel keeps its all-zero value
  };
  // Each case sets one byte in an otherwise zero frame, which pins down byte order and bit
  // position. For example, 0x0F at byte 72 puts 1111 at the top of channel 27's 10-bit field,
  // giving 960, and 0x80 at byte 108 sets the top bit of channel 57's 12 bits, giving 2048.
  const Case cases[] = {
      {72, 0xF0, {}},
      {72, 0x0F, {{27, 0.213 * 960 - 68.1}}},
      {50, 0x01, {{10, 0.395 * 1}}},
      {78, 0xF0, {{32, 15}, {33, 0}}},
      {78, 0x0F, {{32, 0}, {33, 3840}}},
      {82, 0x01, {{35, 1}}},
      {108, 0x80, {{57, 2048}}},
  };
  const TelemetryRecord zero = Decode(FrameBytes{});
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "b(" << test.position << ") = " << int{test.value});
    TelemetryRecord expected = zero;
    for (const auto& [channel, value] : test.changed) expected.values[channel] = value;
    const TelemetryRecord& record = Decode(FrameWith({{test.position, test.value}}));
    for (int c = 0; c < 70; ++c) EXPECT_EQ(record.values[c], expected.values[c]) << "channel " << c;
  }
  // 0.213 * 960 - 68.1 gives exactly the double 136.38.
  EXPECT_EQ(Decode(FrameWith({{72, 0x0F}})).values[27], 136.38);
}

// The packed fields read through their binary-text definition: the bytes of a
// block written as eight binary digits each, and a field cut out of that text.
std::string BinaryText(const FrameBytes& frame, int from, int to, int step) {
  std::string text;
  // With step -1, block A is read from byte 72 down to byte 50, so byte 50 holds the last eight
  // binary digits.
  for (int p = from; p != to + step; p += step) text += std::bitset<8>(frame(p)).to_string();
  return text;
}

int FieldOfText(const std::string& text, int first_char, int length) {
  return static_cast<int>(std::stoul(text.substr(first_char - 1, length), nullptr, 2));
}

TEST(DecodeHousekeeping, PackedFieldsAgreeWithTheirBinaryTextReading) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 200; ++round) {
    const FrameBytes frame = RandomFrame(rng);
    const TelemetryRecord& record = Decode(frame);

    const std::string block_a = BinaryText(frame, 72, 50, -1);
    for (int k = 0; k < 18; ++k) {
      // Field k is the 10 characters ending 10 * k from the end of the 184-character text. For k =
      // 0 that is characters 175 to 184: byte 51's low two bits followed by byte 50.
      const double x = FieldOfText(block_a, 175 - 10 * k, 10);
      const int c = 10 + k;
      const double expected = c <= 17 ? 0.395 * x : c <= 21 ? 4.78e-4 * x * x : c <= 25 ? x * 3.23 : 0.213 * x - 68.1;
      EXPECT_EQ(record.values[c], expected) << "channel " << c;
    }
    const int block_b_starts[] = {77, 87, 98, 108};
    const int block_b_channels[] = {32, 40, 49, 57};
    for (int block = 0; block < 4; ++block) {
      const std::string text = BinaryText(frame, block_b_starts[block], block_b_starts[block] + 5, 1);
      for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(record.values[block_b_channels[block] + q], FieldOfText(text, 1 + 12 * q, 12));
      }
    }
  }
}

TEST(DecodeHousekeeping, EachFrameAppendsOneRecordAndLeavesExperimentDataAlone) {
  RecordStore store;
  DecodeHousekeeping(FrameWith({{19, 1}}), store);
  DecodeExperiment(FrameWith({{86, 42}, {85, 1}}), store);
  const TelemetryRecord first = store.RecordAt(1);
  ASSERT_NE(first.values[70], 0);
  DecodeHousekeeping(FrameWith({{19, 2}}), store);
  // The second frame appends record 2 and leaves record 1's experiment data in place; record 2
  // starts with no temperature and zeroed curves.
  EXPECT_EQ(store.RecordCount(), 2);
  EXPECT_EQ(store.ValueAt(1, 1), 1);
  EXPECT_EQ(store.ValueAt(1, 70), first.values[70]);
  EXPECT_EQ(store.RecordAt(1).curves[3].points[7].voltage, 8);
  EXPECT_EQ(store.ValueAt(2, 1), 2);
  EXPECT_EQ(store.ValueAt(2, 70), 0);
  EXPECT_EQ(store.RecordAt(2).curves[3].points[7].voltage, 0);
}

}  // namespace
}  // namespace zk5
