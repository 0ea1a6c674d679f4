/*
 * Checks KISS capture reading layer by layer. KissDeframer splits a byte stream at FEND and undoes
 * escapes. SatelliteFrame filters the frames by command byte and source address. ReadKissCapture
 * decodes accepted frames into a RecordStore and reports each one to the listener. KissStream
 * gives records their reception times, either from timestamp frames or from a time passed with
 * each block. ForEachSatelliteFrame hands back the satellite's frames with their times and decodes
 * nothing. Most table tests feed each stream in two parts, split at every possible cut, so the
 * state carried between Feed calls is exercised.
 */
#include "input/kiss_reader.h"

#include <gtest/gtest.h>

#include "input/capture_file.h"
#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::FrameLogLine;
using fixtures::RecordingListener;
using fixtures::TempDir;
using Bytes = std::vector<std::uint8_t>;

// One- and two-letter aliases let the byte tables read like the bytes on the wire.
constexpr std::uint8_t F = kFend, E = kFesc, TF = kTfend, TE = kTfesc;

// Deframe feeds the stream in two calls cut at `cut` and copies each reported frame into its own
// vector.
std::vector<Bytes> Deframe(const Bytes& stream, std::size_t cut) {
  std::vector<Bytes> frames;
  auto collect = [&](std::span<const std::uint8_t> frame, std::size_t length) {
    // The reported length must equal the span's size for every frame.
    EXPECT_EQ(length, frame.size());
    frames.emplace_back(frame.begin(), frame.end());
  };
  KissDeframer deframer;
  // A cut of 0 makes the first feed empty, and a cut equal to the size makes the second one empty.
  deframer.Feed(std::span(stream).first(cut), collect);
  deframer.Feed(std::span(stream).subspan(cut), collect);
  return frames;
}

TEST(KissDeframer, FramingAndEscapes) {
  struct Case {
    std::string name;
    Bytes stream;
    std::vector<Bytes> frames;
  };
  const Case cases[] = {
      {"one frame", {F, 1, 2, F}, {{1, 2}}},
      {"each frame in its own FENDs", {F, 1, F, F, 2, F}, {{1}, {2}}},
      {"frames sharing a FEND", {F, 1, F, 2, F, 3, F}, {{1}, {2}, {3}}},
      {"repeated FENDs make no empty frame", {F, F, F, 1, F, F}, {{1}}},
      {"bytes before the first FEND", {7, 8, F, 1, F}, {{1}}},
      {"cut off at the end", {F, 1, F, 2, 3}, {{1}}},
      {"no FEND at all", {1, 2, 3}, {}},
      {"escaped FEND and FESC", {F, E, TF, E, TE, F}, {{F, E}}},
      {"TFEND and TFESC alone are data", {F, TF, TE, F}, {{TF, TE}}},
      {"FESC before another byte is dropped", {F, 1, E, 5, F}, {{1, 5}}},
      {"FESC FESC is one data byte", {F, 1, E, E, F}, {{1, E}}},
      {"FEND clears a pending escape", {F, 1, E, F, TF, F}, {{1}, {TF}}},
      {"a lone FESC is no frame", {F, E, F, 2, F}, {{2}}},
  };
  for (const Case& test : cases) {
    // `cut` runs up to and including the size, so every split is tried, including those with an
    // empty half.
    for (std::size_t cut = 0; cut <= test.stream.size(); ++cut) {
      EXPECT_EQ(Deframe(test.stream, cut), test.frames) << test.name << ", cut at " << cut;
    }
  }
}

// Builds an unframed KISS frame: the command byte, followed by the AX.25 bytes copied in after it.
Bytes KissBytes(std::uint8_t command, const Bytes& ax25) {
  Bytes frame(1 + ax25.size(), command);
  std::copy(ax25.begin(), ax25.end(), frame.begin() + 1);
  return frame;
}

// Starts from the satellite's header and overwrites the source address. The six callsign
// characters, blank-padded, go to bytes 7 to 12, each shifted left one bit as AX.25 stores them.
// The SSID byte goes to byte 13, and resize pads with 0x42 or truncates to `length`.
Bytes FrameFrom(std::string_view callsign, std::uint8_t ssid_byte, std::size_t length) {
  Bytes frame = SatelliteHeader(0);
  for (std::size_t i = 0; i < 6; ++i)
    frame[7 + i] = static_cast<std::uint8_t>((i < callsign.size() ? callsign[i] : ' ') << 1);
  frame[13] = ssid_byte;
  frame.resize(length, 0x42);
  return frame;
}

TEST(SatelliteFrame, AcceptsFramesFromTheSatelliteUnderAnySsid) {
  struct Case {
    std::string name;
    Bytes kiss_frame;
    bool accepted;
  };
  // In the SSID bytes, 0x67 is SSID 3, 0xE7 adds the C bit, 0x61 is SSID 0 and 0x7F is SSID 15;
  // all of them pass. The callsign must match exactly, so lower case or five letters fail. Of the
  // command bytes, 9 is refused while 0x19 and 0x10 pass, so the filter looks at more than the low
  // nibble.
  const Case cases[] = {
      {"SSID 3, C bit clear", KissBytes(0x00, FrameFrom("ZBRLK5", 0x67, 122)), true},
      {"SSID 3, C bit set", KissBytes(0x00, FrameFrom("ZBRLK5", 0xE7, 122)), true},
      {"SSID 0", KissBytes(0x00, FrameFrom("ZBRLK5", 0x61, 40)), true},
      {"SSID 15", KissBytes(0x00, FrameFrom("ZBRLK5", 0x7F, 40)), true},
      {"another station", KissBytes(0x00, FrameFrom("DL1ABC", 0x67, 122)), false},
      {"lower-case callsign", KissBytes(0x00, FrameFrom("zbrlk5", 0x67, 122)), false},
      {"shorter callsign", KissBytes(0x00, FrameFrom("ZBRLK", 0x67, 122)), false},
      {"command byte 9", KissBytes(0x09, FrameFrom("ZBRLK5", 0x67, 122)), false},
      {"command byte 0x19", KissBytes(0x19, FrameFrom("ZBRLK5", 0x67, 122)), true},
      {"command byte 0x10", KissBytes(0x10, FrameFrom("ZBRLK5", 0x67, 122)), true},
      {"ends with the source SSID byte (count 16)", KissBytes(0x00, FrameFrom("ZBRLK5", 0x67, 14)), true},
      {"ends before the source SSID byte (count 15)", KissBytes(0x00, FrameFrom("ZBRLK5", 0x67, 13)), false},
      {"command byte alone", {0x00}, false},
  };
  for (const Case& test : cases) {
    const auto ax25 = SatelliteFrame(test.kiss_frame);
    EXPECT_EQ(ax25.has_value(), test.accepted) << test.name;
    if (ax25) {
      // An accepted frame loses only the leading command byte.
      EXPECT_EQ(ax25->size(), test.kiss_frame.size() - 1) << test.name;
    }
  }
}

// Holds the store, the listener and the open result together, so a test can inspect all three
// after the temporary file is gone.
struct KissLoad {
  RecordStore store;
  RecordingListener listener;
  bool opened = false;
};

std::unique_ptr<KissLoad> ReadKissBytes(const std::string& bytes) {
  TempDir dir;
  auto load = std::make_unique<KissLoad>();
  std::vector<char> buffer;
  // The read finishes before `dir` removes the file on return.
  load->opened = ReadKissCapture(dir.Write("pass.kss", bytes), load->store, load->listener, buffer);
  return load;
}

// Turns bytes into a string so they can be joined with the output of KissFrame.
std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ReadKissCapture, HousekeepingFrameWithEscapedBytes) {
  Bytes frame = FrameFrom("ZBRLK5", 0x67, 122);
  // A FEND and a FESC in the first channel force KissFrame to escape them, so the reader must
  // unescape before it decodes.
  frame[16] = kFend;  // channel 0, low byte
  frame[17] = kFesc;  // channel 0, high byte
  frame[121] = 0x12;
  const auto load = ReadKissBytes(KissFrame(frame));

  ASSERT_EQ(load->listener.accepted.size(), 1u);
  // The count is the AX.25 length plus two: 122 + 2 = 124.
  EXPECT_EQ(load->listener.accepted[0].count, 124);
  // Three characters per byte: 122 * 3 = 366.
  EXPECT_EQ(load->listener.accepted[0].log_line.size(), 366u);
  EXPECT_EQ(load->listener.accepted[0].log_line.substr(0, 30), "A8 98 9A 40 40 40 60 B4 84 A4 ");
  // Offset 48 is byte 16 (48 / 3): the log shows the unescaped values, not the escape sequences.
  EXPECT_EQ(load->listener.accepted[0].log_line.substr(48, 9), "C0 DB 42 ");
  ASSERT_EQ(load->store.RecordCount(), 1);
  // Channel 0 is little-endian: low byte FEND, high byte FESC.
  EXPECT_EQ(load->store.ValueAt(1, 0), 0xDB * 256 + 0xC0);
  // Channel 69 takes the last byte, frame[121], alone.
  EXPECT_EQ(load->store.ValueAt(1, 69), 0x12);
  EXPECT_EQ(load->listener.finished, 1);
}

TEST(ReadKissCapture, ShortFrameIsDecodedFromItsOwnBytesOnly) {
  Bytes long_frame = FrameFrom("ZBRLK5", 0x67, 100);  // curve and temperature bytes all 0x42
  Bytes short_frame = FrameFrom("ZBRLK5", 0x67, 24);  // reaches curve 1, point 2
  // The housekeeping frame creates the record. The 100-byte experiment frame then fills its
  // curves, and the 24-byte one comes last.
  const std::string bytes = KissFrame(FrameFrom("ZBRLK5", 0x67, 122)) + KissFrame(long_frame) + KissFrame(short_frame);
  const auto load = ReadKissBytes(bytes);

  ASSERT_EQ(load->store.RecordCount(), 1);
  const TelemetryRecord record = load->store.RecordAt(1);
  EXPECT_EQ(record.curves[0].points[0].current, 4 * 0x42);
  EXPECT_EQ(record.curves[0].points[1].current, 4 * 0x42);
  // The 24-byte frame ends before point 2's voltage, so the value is 0. Neither the long frame's
  // 0x42 nor the byte that follows in the stream leaks in.
  EXPECT_EQ(record.curves[0].points[1].voltage, 0);  // where the closing FEND would have stood
  // Curve points the short frame does not reach are cleared, not kept from the long frame.
  EXPECT_EQ(record.curves[3].points[7].current, 0);
  // The short frame does not reach this value, so the long frame's reading stays: 0x42 is 66, and
  // 66*1.389-235 is about -143.3.
  EXPECT_EQ(record.values[70], 0x42 * 1.389 - 235);  // kept from the long frame
  ASSERT_EQ(load->listener.accepted.size(), 3u);
  // 24 + 2 = 26.
  EXPECT_EQ(load->listener.accepted[2].count, 26);
}

TEST(ReadKissCapture, LongFrameIsLoggedWhole) {
  const Bytes frame = FrameFrom("ZBRLK5", 0x67, 600);
  const auto load = ReadKissBytes(KissFrame(frame));
  ASSERT_EQ(load->listener.accepted.size(), 1u);
  EXPECT_EQ(load->listener.accepted[0].count, 602);
  // All 600 bytes are logged, 1800 characters, with no cut at 122 or at 130.
  EXPECT_EQ(load->listener.accepted[0].log_line, FrameLogLine(frame));
  // With no housekeeping frame before it, the experiment frame has no record to fill.
  EXPECT_EQ(load->store.RecordCount(), 0);  // not the housekeeping length: an experiment frame
}

TEST(ReadKissCapture, OnlyTheSatellitesFramesLeaveATrace) {
  // Of the four frames, one is from another station, one is the satellite's under command byte 9,
  // one is the satellite's under SSID 7, and the last lacks its closing FEND. Only the SSID 7
  // frame gets through.
  const std::string bytes = KissFrame(FrameFrom("DL1ABC", 0x67, 122)) + KissFrame(FrameFrom("ZBRLK5", 0x67, 122), 9) +
                            KissFrame(FrameFrom("ZBRLK5", 0x6F, 122)) +
                            AsText({F, 0x00, 0xA8, 0x98});  // cut off by the end of the file
  const auto load = ReadKissBytes(bytes);
  EXPECT_EQ(load->store.RecordCount(), 1);
  EXPECT_EQ(load->listener.accepted.size(), 1u);
}

TEST(ReadKissCapture, FilesWithoutFramesStillFinish) {
  TempDir dir;
  const std::string paths[] = {dir.Write("empty.kss", ""), dir.Write("nofend.kss", "no frame delimiter here"),
                               dir.PathOf("missing.kss"), dir.PathOf("")};
  for (const std::string& path : paths) {
    RecordStore store;
    RecordingListener listener;
    std::vector<char> buffer;
    const bool opened = ReadKissCapture(path, store, listener, buffer);
    // The open result is true only for the two files that exist.
    EXPECT_EQ(opened, path.find("missing") == std::string::npos && path != dir.PathOf("")) << path;
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(listener.finished, 1) << path;
  }
}

TEST(ReadKissCapture, GeneratedCaptureDecodesLikeItsFrames) {
  // 2000 housekeeping frames, each followed by two experiment frames, from a fixed seed.
  const GeneratedCapture capture = GenerateCapture(
      {.kind = CaptureKind::kKiss, .housekeeping_frames = 2000, .experiments_per_housekeeping = 2, .seed = 5});
  // Longer than two blocks, so frames and escape pairs are cut at block borders.
  ASSERT_GT(capture.file_bytes.size(), 2 * CaptureFile::kBlockSize);
  const auto load = ReadKissBytes(capture.file_bytes);

  RecordStore expected;
  fixtures::DecodeFrames(capture.frames, expected);
  fixtures::ExpectSameRecords(load->store, expected);
  // Every generated frame is accepted exactly once, in order, and logged byte for byte.
  ASSERT_EQ(load->listener.accepted.size(), capture.frames.size());
  for (std::size_t i = 0; i < capture.frames.size(); ++i) {
    EXPECT_EQ(load->listener.accepted[i].log_line, FrameLogLine(capture.frames[i]));
  }
}

// Timestamped KISS: 2025-12-13T01:21:33.560Z and a second later.
constexpr std::int64_t kTime = 1'765'588'893'560;
// One second after kTime.
constexpr std::int64_t kLater = kTime + 1000;

// A complete timestamp frame for the given milliseconds.
std::string Timestamp(std::int64_t ms) {
  std::string frame;
  AppendKissTimestamp(ms, frame);
  return frame;
}

// A command-9 frame whose length differs from a timestamp's, filled with 0x01. The cases show that
// 7 and 9 data bytes are not read as a time.
std::string Command9(std::size_t data_bytes) { return KissFrame(Bytes(data_bytes, 0x01), kTimestampCommand); }

// 122 bytes make a housekeeping frame and 100 bytes an experiment frame.
std::string Housekeeping() { return KissFrame(FrameFrom("ZBRLK5", 0x67, 122)); }
std::string Experiment() { return KissFrame(FrameFrom("ZBRLK5", 0x67, 100)); }

// The reception times of the records a stream gives, fed in two blocks cut
// at `cut`.
std::vector<std::int64_t> RecordTimes(const std::string& stream, std::size_t cut) {
  // Feed is called without a block time, so only timestamp frames can set a record's time.
  RecordStore store;
  RecordingListener listener;
  KissStream kiss(store, listener);
  kiss.Feed(std::span(stream).first(cut));
  kiss.Feed(std::span(stream).subspan(cut));
  return fixtures::ReceptionTimes(store);
}

TEST(KissStream, TimestampGoesToTheFrameRightAfterItOnly) {
  // Short name so the expected time lists stay readable.
  constexpr std::int64_t U = kUnknownTime;
  // Bytes 0xC0 and 0xDB in the time, escaped in the stream (2031-02-03).
  constexpr std::int64_t kEscapedTime = 0x0000'01C0'DBC0'DBDB;
  struct Case {
    std::string name;
    std::string stream;
    std::vector<std::int64_t> times;
  };
  // A timestamp is used up by the next frame, whatever that frame turns out to be. A rejected
  // frame or an experiment frame still takes it, and a command-9 frame of the wrong length cancels
  // it. An experiment frame does not change its record's time, and a timestamp at the end of the
  // stream sets nothing.
  const Case cases[] = {
      {"timestamp before a housekeeping frame", Timestamp(kTime) + Housekeeping(), {kTime}},
      {"no timestamp", Housekeeping() + Timestamp(kTime) + Housekeeping(), {U, kTime}},
      {"time bytes that need escaping", Timestamp(kEscapedTime) + Housekeeping(), {kEscapedTime}},
      {"each frame its own timestamp",
       Timestamp(kTime) + Housekeeping() + Timestamp(kLater) + Housekeeping(),
       {kTime, kLater}},
      {"the later of two timestamps in a row", Timestamp(kTime) + Timestamp(kLater) + Housekeeping(), {kLater}},
      {"a rejected frame uses the time up",
       Timestamp(kTime) + KissFrame(FrameFrom("DL1ABC", 0x67, 122)) + Housekeeping(),
       {U}},
      {"an experiment frame uses the time up and leaves its record's time",
       Timestamp(kTime) + Housekeeping() + Timestamp(kLater) + Experiment() + Housekeeping(),
       {kTime, U}},
      {"7 data bytes: no timestamp", Command9(7) + Housekeeping(), {U}},
      {"9 data bytes: no timestamp", Command9(9) + Housekeeping(), {U}},
      {"a longer command-9 frame between timestamp and frame", Timestamp(kTime) + Command9(9) + Housekeeping(), {U}},
      {"timestamp as the last frame", Timestamp(kTime) + Housekeeping() + Timestamp(kLater), {kTime}},
  };
  for (const Case& test : cases) {
    // Every cut, so a timestamp split across two feeds must still reach the next frame.
    for (std::size_t cut = 0; cut <= test.stream.size(); ++cut) {
      EXPECT_EQ(RecordTimes(test.stream, cut), test.times) << test.name << ", cut at " << cut;
    }
  }
}

TEST(KissStream, TimesOutside1990To2100AreUnknown) {
  // UtcMilliseconds returns an optional; both dates are valid, so it is dereferenced directly.
  const std::int64_t first_of_1990 = *UtcMilliseconds(1990, 1, 1, 0, 0, 0);
  const std::int64_t first_of_2100 = *UtcMilliseconds(2100, 1, 1, 0, 0, 0);
  struct Case {
    std::int64_t written;
    std::int64_t read;
  };
  // Both ends are kept: the first millisecond of 1990 and that of 2100. One millisecond before
  // 1990, or a day after the first of 2100, reads as unknown.
  const Case cases[] = {
      {0, kUnknownTime},
      {first_of_1990 - 1, kUnknownTime},
      {first_of_1990, first_of_1990},
      {first_of_2100, first_of_2100},
      {first_of_2100 + 86'400'000, kUnknownTime},
      {-1, kUnknownTime},  // all bits set: beyond any signed time
  };
  for (const Case& test : cases) {
    const std::string stream = Timestamp(test.written) + Housekeeping();
    // The whole stream goes in one feed.
    EXPECT_EQ(RecordTimes(stream, stream.size()), std::vector<std::int64_t>{test.read}) << test.written;
  }
}

TEST(KissStream, BlockTimeGoesToEveryFrameEndingInTheBlock) {
  const std::string first = Housekeeping();
  const std::string second = Timestamp(kTime) + Housekeeping();  // a timestamp from the TNC gives no time
  RecordStore store;
  RecordingListener listener;
  KissStream kiss(store, listener);
  // With a time passed to Feed, each frame takes the time of the block in which its closing FEND
  // arrives.
  kiss.Feed(std::span(first), kLater);
  // Cut at byte 60, the second frame is still open when this block ends.
  kiss.Feed(std::span(second).first(60), kLater + 1);
  kiss.Feed(std::span(second).subspan(60), kLater + 2);  // the second frame ends here
  ASSERT_EQ(store.RecordCount(), 2);
  EXPECT_EQ(store.ReceivedMsAt(1), kLater);
  // The frame ends in the third block, so it gets kLater+2, not the time of the block in which it
  // began.
  EXPECT_EQ(store.ReceivedMsAt(2), kLater + 2);
}

}  // namespace
}  // namespace zk5

namespace zk5 {
namespace {

// The frames a capture holds for forwarding: the satellite's only, each with
// the time of the timestamp right before it, decoding nothing.
TEST(ForEachSatelliteFrame, GivesTheSatellitesFramesWithTheirTimes) {
  // A few generated frames of the satellite, used as they stand without decoding.
  const GeneratedCapture pass =
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 2, .experiments_per_housekeeping = 1});
  // A time inside the accepted range.
  constexpr std::int64_t kTime = 1'797'123'723'456;
  std::string bytes;
  AppendKissTimestamp(kTime, bytes);
  bytes += KissFrame(pass.frames[0]);
  AppendKissTimestamp(kTime + 1, bytes);
  // The frame of 30 bytes of 0x41 is not the satellite's. The timestamp before it, kTime+1, is
  // used up by it and reaches no one.
  bytes += KissFrame(std::vector<std::uint8_t>(30, 0x41));  // another station's: its time goes with it
  bytes += KissFrame(pass.frames[1]);                       // no timestamp before it
  AppendKissTimestamp(kTime + 2, bytes);
  bytes += KissFrame(pass.frames[2]);
  TempDir dir;
  const std::string path = dir.Write("timed.kss", bytes);

  std::vector<std::pair<std::string, std::int64_t>> seen;
  std::vector<char> buffer;
  // The callback receives each satellite frame's AX.25 bytes and its time.
  ASSERT_TRUE(ForEachSatelliteFrame(path, buffer, [&](std::span<const std::uint8_t> ax25, std::int64_t time) {
    seen.emplace_back(FrameLogLine(ax25), time);
  }));
  const std::vector<std::pair<std::string, std::int64_t>> expected{{FrameLogLine(pass.frames[0]), kTime},
                                                                   {FrameLogLine(pass.frames[1]), kUnknownTime},
                                                                   {FrameLogLine(pass.frames[2]), kTime + 2}};
  EXPECT_EQ(seen, expected);
  // A file that cannot be opened gives false.
  EXPECT_FALSE(ForEachSatelliteFrame(dir.PathOf("missing.kss"), buffer, [](auto, auto) {}));
}

}  // namespace
}  // namespace zk5
