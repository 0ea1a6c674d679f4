// Inputs no ground station records, but any file can hold: the readers must
// neither crash nor let memory grow beyond what the records need.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "input/telemetry_session.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::RecordingListener;
using fixtures::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureMemory = false;  // the sanitizer's own bookkeeping swamps the figure
#else
constexpr bool kMeasureMemory = true;
#endif

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// A listener that watches the resident memory while the load runs.
class MemoryWatcher : public RecordingListener {
 public:
  void PassPendingEvents() override {
    if (++passes % 256 == 0) peak_kb = std::max(peak_kb, ResidentKilobytes());
  }
  long peak_kb = ResidentKilobytes();
};

// A named pipe that a writer thread fills with `bytes` bytes from `produce`,
// so a gigabyte-sized capture needs no disk.
class PipeCapture {
 public:
  PipeCapture(const TempDir& dir, std::uint64_t bytes, std::function<void(std::vector<char>&)> produce)
      : path_(dir.PathOf("capture.pipe")) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    writer_ = std::thread([this, bytes, produce = std::move(produce)] {
      std::ofstream out(path_, std::ios::binary);
      std::vector<char> block(1 << 20);
      for (std::uint64_t written = 0; written < bytes && out; written += block.size()) {
        produce(block);
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - written)));
      }
    });
  }
  ~PipeCapture() { writer_.join(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::thread writer_;
};

void RandomBytes(std::vector<char>& block) {
  static std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::memcpy(block.data() + i, &state, 8);
  }
}

constexpr std::uint64_t kGigabyte = 1ull << 30;

TEST(HostileInput, GigabyteOfRandomBytes) {
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    SCOPED_TRACE(kind == CaptureKind::kKiss ? "KISS" : "hex text");
    TempDir dir;
    PipeCapture capture(dir, kGigabyte, RandomBytes);
    TelemetrySession session;
    MemoryWatcher listener;
    const long before_kb = listener.peak_kb;
    const BatchOutcome outcome = session.LoadCaptureBatch(kind, {capture.Path()}, listener);
    EXPECT_TRUE(outcome.unopened.empty());
    EXPECT_EQ(listener.finished, 1);
    const long records_kb = session.Store().RecordCount() * static_cast<long>(sizeof(TelemetryRecord)) / 1024;
    if (kMeasureMemory) {
      EXPECT_LT(listener.peak_kb - before_kb, records_kb + 16 * 1024);
    }
  }
}

TEST(HostileInput, KissFrameThatNeverEnds) {
  TempDir dir;
  // An opening FEND, a frame header from the satellite, then 200 MB without a FEND.
  bool first = true;
  PipeCapture capture(dir, 200ull << 20, [&first](std::vector<char>& block) {
    std::fill(block.begin(), block.end(), 0x42);
    if (!first) return;
    const std::string start = KissFrame(SatelliteHeader(3));
    std::copy(start.begin(), start.end() - 1, block.begin());  // without the closing FEND
    first = false;
  });
  TelemetrySession session;
  MemoryWatcher listener;
  const long before_kb = listener.peak_kb;
  session.LoadCaptureBatch(CaptureKind::kKiss, {capture.Path()}, listener);
  EXPECT_TRUE(listener.accepted.empty());
  if (kMeasureMemory) {
    EXPECT_LT(listener.peak_kb - before_kb, 16 * 1024);
  }
}

TEST(HostileInput, KissFrameOfEightMegabytesIsKeptInPart) {
  TempDir dir;
  std::vector<std::uint8_t> frame = SatelliteHeader(3);
  frame.resize(8 << 20, 0x42);
  const std::string path = dir.Write("huge.kss", KissFrame(SatelliteHeader(3)) + KissFrame(frame));
  TelemetrySession session;
  RecordingListener listener;
  session.LoadCaptureBatch(CaptureKind::kKiss, {path}, listener);
  ASSERT_EQ(listener.accepted.size(), 2u);
  EXPECT_EQ(listener.accepted[1].count, (8 << 20) + 2);
  EXPECT_EQ(listener.accepted[1].log_line.size(), 3u * (64 * 1024 - 1));  // the kept start, without the command byte
}

TEST(HostileInput, HexLineOfTenMegabytesWithoutALineEnd) {
  TempDir dir;
  const std::vector<std::uint8_t> housekeeping(122, 0x01);
  const std::string path =
      dir.Write("long.txt", HexTextLine(housekeeping, false) + "\r\n" + std::string(10 << 20, '7'));
  TelemetrySession session;
  MemoryWatcher listener;
  session.LoadCaptureBatch(CaptureKind::kHexText, {path}, listener);
  ASSERT_EQ(session.Store().RecordCount(), 1);
  // The long line is an experiment frame of bytes 0x77 for the one record.
  EXPECT_EQ(session.Store().RecordAt(1).curves[0].points[0].current, 4 * 0x77);
  EXPECT_EQ(listener.finished, 1);
}

}  // namespace
}  // namespace zk5
