#include "input/live_decoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "input/kiss_writer.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr std::int64_t kReceived = 1'765'588'893'560;  // 2025-12-13T01:21:33.560Z

GeneratedCapture Pass(int records = 20) {
  return GenerateCapture(
      {.kind = CaptureKind::kKiss, .housekeeping_frames = records, .experiments_per_housekeeping = 2});
}

// Feeds the bytes in blocks of `block` bytes, as a link might deliver them.
void FeedInBlocks(LiveDecoding& live, std::string_view bytes, std::size_t block, std::int64_t received = kReceived) {
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    live.Feed(bytes.substr(at, std::min(block, bytes.size() - at)), received);
  }
}

TEST(LiveDecoding, DecodesAsTheFileReaderWhateverTheBlocks) {
  const GeneratedCapture pass = Pass();
  RecordStore expected;
  fixtures::DecodeFrames(pass.frames, expected);
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{123}, std::size_t{125},
                                  std::size_t{4096}, pass.file_bytes.size()}) {
    RecordStore store;
    fixtures::RecordingListener listener;
    LiveDecoding live(store, listener);
    FeedInBlocks(live, pass.file_bytes, block);
    fixtures::ExpectSameRecords(store, expected);
    EXPECT_EQ(listener.accepted.size(), pass.frames.size()) << block;  // each frame once, none lost
  }
}

TEST(LiveDecoding, AFrameCutOffByALostLinkIsDropped) {
  const GeneratedCapture pass = Pass(3);
  const std::string first = KissFrame(pass.frames[0]);
  const std::string second = KissFrame(pass.frames[3]);  // the second housekeeping frame
  RecordStore store;
  fixtures::RecordingListener listener;
  LiveDecoding live(store, listener);
  live.Feed(first, kReceived);
  live.Feed(std::string_view(second).substr(0, 60), kReceived);  // then the link goes down
  live.LinkLost();
  // The TNC sends the rest of the old frame's bytes no more; a new frame follows.
  live.Feed(second, kReceived);
  EXPECT_EQ(store.RecordCount(), 2);
  EXPECT_EQ(listener.accepted.size(), 2u);
}

TEST(LiveDecoding, RecordingHoldsEveryFrameWithItsTimeAndLoadsLikeTheRun) {
  TempDir dir;
  const GeneratedCapture pass = Pass();
  // A frame the satellite did not send is recorded too: nothing received is lost.
  const std::string other = KissFrame(std::vector<std::uint8_t>(30, 0x41));
  RecordStore live_store;
  fixtures::RecordingListener listener;
  {
    LiveDecoding live(live_store, listener);
    ASSERT_TRUE(live.RecordTo(dir.PathOf("captures/run.kss")));
    live.Feed(other, kReceived - 5);
    FeedInBlocks(live, pass.file_bytes, 100);
  }  // the run ends: everything recorded is in the file

  std::vector<char> buffer;
  RecordStore reloaded;
  fixtures::RecordingListener reload_listener;
  ASSERT_TRUE(ReadKissCapture(dir.PathOf("captures/run.kss"), reloaded, reload_listener, buffer));
  fixtures::ExpectSameRecords(reloaded, live_store);

  std::string expected;
  AppendKissTimestamp(kReceived - 5, expected);
  expected += other;
  for (const auto& frame : pass.frames) {
    AppendKissTimestamp(kReceived, expected);
    expected += KissFrame(frame);
  }
  std::ifstream file(dir.PathOf("captures/run.kss"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
}

// A run that ended while writing a frame (a crash, a full disk) left part of
// it at the end of the recording. A later run recording into the same file
// goes on after the last whole frame: the part never becomes a frame that
// would write garbage into the last record's IV curves.
TEST(LiveDecoding, RecordingIntoAFileEndingInPartOfAFrameKeepsItsRecordsWhole) {
  TempDir dir;
  const GeneratedCapture first = GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 4});
  const GeneratedCapture second =
      GenerateCapture({.housekeeping_frames = 2, .experiments_per_housekeeping = 4, .seed = 2});
  RecordStore expected;
  fixtures::DecodeFrames(first.frames, expected);
  fixtures::DecodeFrames(second.frames, expected);
  const std::string path = dir.PathOf("run.kss");
  const auto record_run = [&](const GeneratedCapture& pass) {
    RecordStore store;
    QuietLoadListener quiet;
    LiveDecoding live(store, quiet);
    ASSERT_TRUE(live.RecordTo(path));
    live.Feed(pass.file_bytes, kReceived);
  };
  for (const std::size_t part : {std::size_t{20}, std::size_t{60}, std::size_t{120}}) {
    std::filesystem::remove(path);
    record_run(first);
    std::string cut_short;
    AppendKissTimestamp(kReceived, cut_short);
    cut_short += KissFrame(second.frames[0]).substr(0, part);
    std::ofstream(path, std::ios::binary | std::ios::app) << cut_short;
    record_run(second);

    std::vector<char> buffer;
    RecordStore reloaded;
    QuietLoadListener quiet;
    ASSERT_TRUE(ReadKissCapture(path, reloaded, quiet, buffer));
    fixtures::ExpectSameRecords(reloaded, expected);
  }
}

// A record's time is that of the block its housekeeping frame ended in,
// which is the time the recording writes before the frame; decoding put off
// until later (Record, then Decode) gives the same.
TEST(LiveDecoding, RecordsGetTheTimesTheRecordingHoldsForThem) {
  const GeneratedCapture pass = Pass(6);
  constexpr std::size_t kBlock = 100;
  for (const bool decoding_put_off : {false, true}) {
    TempDir dir;
    RecordStore live_store;
    fixtures::RecordingListener listener;
    {
      LiveDecoding live(live_store, listener);
      ASSERT_TRUE(live.RecordTo(dir.PathOf("run.kss")));
      const std::string_view bytes = pass.file_bytes;
      for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::string_view block = bytes.substr(at, std::min(kBlock, bytes.size() - at));
        const std::int64_t received = kReceived + static_cast<std::int64_t>(at);  // a new time for every block
        if (decoding_put_off) {
          live.Record(block, received);
        } else {
          live.Feed(block, received);
        }
      }
      if (decoding_put_off) {
        for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
          live.Decode(bytes.substr(at, std::min(kBlock, bytes.size() - at)), kReceived + static_cast<std::int64_t>(at));
        }
      }
    }

    std::vector<std::int64_t> expected;
    std::size_t frame_end = 0;
    for (const auto& frame : pass.frames) {
      frame_end += KissFrame(frame).size();
      const std::size_t closing_fend = frame_end - 1;
      if (frame.size() == kHousekeepingFrameBytes)
        expected.push_back(kReceived + static_cast<std::int64_t>(closing_fend / kBlock * kBlock));
    }
    EXPECT_EQ(fixtures::ReceptionTimes(live_store), expected) << decoding_put_off;

    std::vector<char> buffer;
    RecordStore reloaded;
    fixtures::RecordingListener reload_listener;
    ASSERT_TRUE(ReadKissCapture(dir.PathOf("run.kss"), reloaded, reload_listener, buffer));
    EXPECT_EQ(fixtures::ReceptionTimes(reloaded), expected) << decoding_put_off;
  }
}

TEST(LiveDecoding, TimestampIsBigEndianMillisecondsAndEscaped) {
  std::string frame;
  AppendKissTimestamp(0x00'00'01'C0'DB'00'02'03, frame);
  EXPECT_EQ(frame, std::string("\xC0\x09\x00\x00\x01\xDB\xDC\xDB\xDD\x00\x02\x03\xC0", 13));
}

TEST(LiveDecoding, UnwritableRecordingFolderLeavesTheDecodingGoingOn) {
  TempDir dir;
  dir.Write("file", "not a folder");
  RecordStore store;
  fixtures::RecordingListener listener;
  LiveDecoding live(store, listener);
  EXPECT_FALSE(live.RecordTo(dir.PathOf("file/captures/run.kss")));
  live.Feed(Pass(2).file_bytes, kReceived);
  EXPECT_EQ(store.RecordCount(), 2);
}

TEST(LiveRecordingName, IsTheUtcStartTime) {
  EXPECT_EQ(LiveRecordingName(kReceived), "zabrelk5_20251213_012133.kss");
  EXPECT_EQ(LiveRecordingName(0), "zabrelk5_19700101_000000.kss");
}

}  // namespace
}  // namespace zk5
