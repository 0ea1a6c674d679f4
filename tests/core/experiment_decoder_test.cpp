/*
 * Tests DecodeExperiment, which writes an experiment frame into the newest record of a RecordStore
 * and never appends a record. Each of the 4 curves takes 8 IV points from consecutive byte pairs
 * starting at position 22, with current = byte * 4 and voltage = byte * 8. Positions 86 to 89 give
 * channels 70 to 73 as byte * gain - 235, with gains 1.389, 1.492, 1.445 and 1.445. A later frame
 * replaces every curve point, but a temperature byte of 0 keeps the earlier reading. Channels 0 to
 * 69 are left alone, and with no record in the store the frame is ignored.
 */
#include "core/experiment_decoder.h"

#include <gtest/gtest.h>

#include "core/housekeeping_decoder.h"
#include "tests/core/frame_fixture.h"

namespace zk5 {
namespace {

using fixtures::FrameFilledWith;
using fixtures::FrameWith;

// A store holding one record decoded from an all-0x11 housekeeping frame.
RecordStore StoreWithOneRecord() {
  RecordStore store;
  DecodeHousekeeping(FrameFilledWith(0x11), store);
  return store;
}

TEST(DecodeExperiment, WorkedExample) {
  RecordStore store = StoreWithOneRecord();
  const TelemetryRecord before = store.RecordAt(1);
  // Curve c, point p sits at positions 22 + 2 * (8 * (c - 1) + p - 1) and the position after it.
  // So 0x19 and 0xFA give curve 1, point 1 as 25 * 4 = 100 and 250 * 8 = 2000, and 0x01 at
  // positions 38 and 39 gives curve 2, point 1 as 4 and 8.
  DecodeExperiment(FrameWith({{22, 0x19},
                              {23, 0xFA},
                              {36, 0x00},
                              {37, 0x7D},
                              {38, 0x01},
                              {39, 0x01},
                              {86, 0xC8},
                              {87, 0x00},
                              {88, 0xB4},
                              {89, 0x01}}),
                   store);
  const TelemetryRecord record = store.RecordAt(1);

  struct Point {
    int curve, point;
    float current, voltage;
  };
  for (int c = 1; c <= 4; ++c) {
    for (int p = 1; p <= 8; ++p) {
      Point expected{c, p, 0, 0};
      if (c == 1 && p == 1) expected = {c, p, 100, 2000};
      if (c == 1 && p == 8) expected = {c, p, 0, 1000};
      if (c == 2 && p == 1) expected = {c, p, 4, 8};
      const IvPoint& actual = record.curves[c - 1].points[p - 1];
      EXPECT_EQ(actual.current, expected.current) << "curve " << c << " point " << p;
      EXPECT_EQ(actual.voltage, expected.voltage) << "curve " << c << " point " << p;
    }
  }
  // This is the exact double that 200 * 1.389 - 235 yields, which is not exactly 42.8.
  EXPECT_EQ(record.values[70], 42.80000000000001);
  // Byte 87 is 0, so channel 71 keeps the reading the record already had.
  EXPECT_EQ(record.values[71], before.values[71]);
  EXPECT_EQ(record.values[72], 180 * 1.445 - 235);
  EXPECT_EQ(record.values[73], -233.555);
  for (int c = 0; c < 70; ++c) EXPECT_EQ(record.values[c], before.values[c]) << "channel " << c;
  EXPECT_EQ(store.RecordCount(), 1);
}

TEST(DecodeExperiment, TemperatureBytes) {
  struct Case {
    std::uint8_t byte;
    double expected[4];
  };
  const Case cases[] = {
      {1, {1.389 - 235, 1.492 - 235, 1.445 - 235, 1.445 - 235}},
      {255, {255 * 1.389 - 235, 255 * 1.492 - 235, 255 * 1.445 - 235, 255 * 1.445 - 235}},
  };
  for (const Case& test : cases) {
    RecordStore store = StoreWithOneRecord();
    DecodeExperiment(FrameWith({{86, test.byte}, {87, test.byte}, {88, test.byte}, {89, test.byte}}), store);
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(store.ValueAt(1, 70 + j), test.expected[j]) << "byte " << int{test.byte} << " channel " << 70 + j;
    }
  }
  RecordStore store = StoreWithOneRecord();
  DecodeExperiment(FrameFilledWith(255), store);
  // 255 * 1.389 - 235 = 119.195, and the last point of curve 4 gets 255 * 4 and 255 * 8.
  EXPECT_EQ(store.ValueAt(1, 70), 119.195);
  EXPECT_EQ(store.RecordAt(1).curves[3].points[7].current, 1020);
  EXPECT_EQ(store.RecordAt(1).curves[3].points[7].voltage, 2040);
}

TEST(DecodeExperiment, LaterFrameReplacesCurvesButZeroTemperatureBytesKeepEarlierReadings) {
  RecordStore store = StoreWithOneRecord();
  DecodeExperiment(FrameFilledWith(0x20), store);
  const TelemetryRecord first = store.RecordAt(1);
  // Only position 85, the voltage byte of curve 4's last point, and temperature byte 87 are
  // nonzero. Every other point therefore becomes 0, while channels 70, 72 and 73 keep the readings
  // from the first frame.
  DecodeExperiment(FrameWith({{85, 0x03}, {87, 0x40}}), store);
  const TelemetryRecord record = store.RecordAt(1);

  EXPECT_EQ(record.values[70], first.values[70]);
  EXPECT_EQ(record.values[71], 0x40 * 1.492 - 235);
  EXPECT_EQ(record.values[72], first.values[72]);
  EXPECT_EQ(record.values[73], first.values[73]);
  for (int c = 0; c < 4; ++c) {
    for (int p = 0; p < 8; ++p) {
      const bool last = c == 3 && p == 7;
      EXPECT_EQ(record.curves[c].points[p].current, 0);
      EXPECT_EQ(record.curves[c].points[p].voltage, last ? 24 : 0);
    }
  }
}

TEST(DecodeExperiment, WithoutARecordNothingHappens) {
  RecordStore store;
  DecodeExperiment(FrameFilledWith(0x55), store);
  EXPECT_EQ(store.RecordCount(), 0);
  DecodeHousekeeping(FrameBytes{}, store);
  ASSERT_EQ(store.RecordCount(), 1);
  // A record begun by a housekeeping frame starts with 0 in the temperature channels and zeroed
  // curves.
  EXPECT_EQ(store.ValueAt(1, 70), 0);
  EXPECT_EQ(store.RecordAt(1).curves[0].points[0].current, 0);
}

TEST(DecodeExperiment, WritesOnlyTheLatestRecord) {
  RecordStore store;
  DecodeHousekeeping(FrameBytes{}, store);
  DecodeHousekeeping(FrameBytes{}, store);
  DecodeExperiment(FrameFilledWith(0x30), store);
  EXPECT_EQ(store.ValueAt(1, 70), 0);
  EXPECT_EQ(store.RecordAt(1).curves[0].points[0].current, 0);
  // 0x30 is 48, giving 48 * 1.389 - 235 in channel 70 and a current of 48 * 4 = 192 in the first
  // point.
  EXPECT_EQ(store.ValueAt(2, 70), 0x30 * 1.389 - 235);
  EXPECT_EQ(store.RecordAt(2).curves[0].points[0].current, 0x30 * 4);
}

}  // namespace
}  // namespace zk5
