// zabrel-decode live against peers that misbehave, and how a run ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/serial_cable.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::LiveCommand;
using fixtures::LoopbackTnc;
using fixtures::TempDir;

// A KISS capture: its bytes, its file, and what a file run writes for it.
struct Pass {
  GeneratedCapture capture;
  QByteArray bytes;
  std::string path;
  QByteArray json;
};

Pass MakePass(const TempDir& dir, const std::string& name, int records, int experiments, std::uint32_t seed) {
  Pass pass;
  pass.capture =
      GenerateCapture({.housekeeping_frames = records, .experiments_per_housekeeping = experiments, .seed = seed});
  pass.bytes = QByteArray::fromStdString(pass.capture.file_bytes);
  pass.path = dir.Write(name, pass.capture.file_bytes);
  pass.json = fixtures::JsonOfKissCapture(pass.path);
  return pass;
}

// Where frame `index` of the capture begins in its bytes.
qsizetype FrameOffset(const GeneratedCapture& capture, std::size_t index) {
  qsizetype offset = 0;
  for (std::size_t i = 0; i < index; ++i) offset += static_cast<qsizetype>(KissFrame(capture.frames[i]).size());
  return offset;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LiveCommand, UnreachableTncIsRetriedUntilTheDurationEnds) {
  const QString refused = QString("127.0.0.1:%1").arg(fixtures::FreePort());
  struct Case {
    QStringList source;
    QString first_failure;
  };
  const Case cases[] = {
      {{"--kiss-tcp", refused}, refused + ": connection refused, retrying in 1 s"},
      {{"--kiss-tcp", "no-such-host.invalid:8001"}, "no-such-host.invalid:8001: unknown host, retrying in 1 s"},
      {{"--kiss-serial", "/dev/no-such-tnc"}, "/dev/no-such-tnc at 9600 Bd: no such device, retrying in 1 s"},
  };
  std::vector<std::unique_ptr<LiveCommand>> commands;  // run side by side
  for (const Case& test : cases) {
    commands.push_back(std::make_unique<LiveCommand>(test.source + QStringList{"--duration", "2.5", "--json", "-"}));
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    LiveCommand& command = *commands[i];
    EXPECT_TRUE(command.WaitForStatus(cases[i].first_failure)) << command.Err();
    EXPECT_EQ(command.WaitForExit(), 0) << command.Err();
    EXPECT_TRUE(Contains(command.Err(), "retrying in 2 s")) << command.Err();
    EXPECT_TRUE(Contains(command.Err(), "zabrel-decode: 0 records from ")) << command.Err();
    EXPECT_TRUE(command.Out().isEmpty());
  }
}

// The recording is made with the first frame: a run that receives none
// leaves no file.
TEST(LiveCommand, ARunThatReceivesNothingLeavesNoRecording) {
  TempDir dir;
  const std::string recording = dir.PathOf("live.kss");
  LiveCommand command({"--kiss-tcp", QString("127.0.0.1:%1").arg(fixtures::FreePort()), "--duration", "1.5", "--json",
                       "-", "--record-to", QString::fromStdString(recording)});
  EXPECT_EQ(command.WaitForExit(), 0) << command.Err();
  EXPECT_TRUE(Contains(command.Err(), "zabrel-decode: Recording to " + recording + "\n")) << command.Err();
  EXPECT_FALSE(std::filesystem::exists(recording));
}

TEST(LiveCommand, ReportOfARecordNeverReceivedFailsButTheTableIsWritten) {
  TempDir dir;
  const std::string csv = dir.PathOf("live.csv");
  LiveCommand command({"--kiss-tcp", QString("127.0.0.1:%1").arg(fixtures::FreePort()), "--duration", "0.3", "--csv",
                       QString::fromStdString(csv), "--tlm", QString::fromStdString(dir.PathOf("live.tlm")), "--record",
                       "1"});
  EXPECT_EQ(command.WaitForExit(), 1) << command.Err();
  EXPECT_TRUE(Contains(command.Err(), "--record 1 names no record: the run received 0")) << command.Err();
  EXPECT_EQ(fixtures::ReadWholeFile(csv).count('\n'), 1);  // the header alone
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("live.tlm")));
}

TEST(LiveCommand, StopSignalsEndTheRunWithEveryOutputWritten) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 12, 2, 3);
  for (const int signal : {SIGINT, SIGTERM}) {
    LoopbackTnc tnc;
    const std::string csv = dir.PathOf("live.csv");
    const std::string tlm = dir.PathOf("live.tlm");
    LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--csv", QString::fromStdString(csv), "--tlm",
                         QString::fromStdString(tlm), "--record", "2"});
    ASSERT_TRUE(tnc.WaitForClient());
    tnc.Send(pass.bytes);
    ASSERT_TRUE(command.WaitForJsonLines(11)) << command.Err();  // the twelfth waits for the end
    EXPECT_EQ(command.Stop(signal), 0) << signal << command.Err();

    EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json) << signal;
    const QString file = QString::fromStdString(pass.path);
    EXPECT_EQ(fixtures::ReadWholeFile(csv), fixtures::DecodeOutput({"--kiss", "--csv", "-", file})) << signal;
    EXPECT_EQ(fixtures::ReadWholeFile(tlm), fixtures::DecodeOutput({"--kiss", "--tlm", "-", "--record", "2", file}))
        << signal;
    EXPECT_TRUE(Contains(command.Err(), "12 records from " + tnc.Address().toStdString() + ", 36 frames accepted"))
        << command.Err();
  }
}

TEST(LiveCommand, PeerClosingMidFrameLosesOnlyThatFrame) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 6, 1, 4);
  const qsizetype fourth_record = FrameOffset(pass.capture, 6);
  LoopbackTnc tnc;
  const std::string recording = dir.PathOf("live.kss");
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--record-to", QString::fromStdString(recording)});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(pass.bytes.left(fourth_record + 60));  // half of the fourth housekeeping frame
  tnc.HangUp();
  ASSERT_TRUE(command.WaitForStatus(tnc.Address() + ": connection closed by the TNC, retrying in 1 s"))
      << command.Err();

  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(pass.bytes.mid(fourth_record));
  ASSERT_TRUE(command.WaitForJsonLines(5)) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json);
  EXPECT_EQ(fixtures::JsonOfKissCapture(recording), fixtures::LastLinePerRecord(command.Out()));
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::JsonOfKissCapture(recording)), pass.json);
}

TEST(LiveCommand, GarbageAroundTheFramesIsPassedOver) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 8, 1, 5);
  std::mt19937 rng(5);
  auto garbage = [&rng] {
    QByteArray bytes(3000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(rng());
    return bytes;
  };
  const qsizetype middle = FrameOffset(pass.capture, 8);
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-"});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(garbage() + pass.bytes.left(middle) + garbage() + pass.bytes.mid(middle) + garbage());
  ASSERT_TRUE(command.WaitForJsonLines(7)) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json);
}

TEST(LiveCommand, EndlessFrameKeepsMemoryBounded) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 4, 1, 6);
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-"});
  ASSERT_TRUE(tnc.WaitForClient());
  constexpr int kMegabytes = 200;
  const QByteArray megabyte(1 << 20, 'A');
  tnc.Send(QByteArray(1, '\xC0'));
  for (int i = 0; i < kMegabytes; ++i) tnc.Send(megabyte);
  tnc.Send(pass.bytes);
  ASSERT_TRUE(command.WaitForJsonLines(3)) << command.Err();
  const long peak_kib = command.PeakRssKiB();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's quarantine of freed blocks swamps the figure
  EXPECT_GT(peak_kib, 0);
  EXPECT_LT(peak_kib, 64 * 1024) << "peak " << peak_kib << " KiB after a frame of " << kMegabytes << " MB";
#endif
}

TEST(LiveCommand, IdleFlushWritesTheLatestRecordAndRewritesItWhenItChanges) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 1, 2, 7);
  const qsizetype second_experiment = FrameOffset(pass.capture, 2);
  const QByteArray before_it =
      fixtures::JsonOfKissCapture(dir.Write("before.kss", pass.capture.file_bytes.substr(0, second_experiment)));
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--idle-flush", "0.5"});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(pass.bytes.left(second_experiment));
  ASSERT_TRUE(command.WaitForJsonLines(1)) << command.Err();  // no further frame comes
  EXPECT_EQ(fixtures::WithoutTimes(command.Out()), before_it);

  tnc.Send(pass.bytes.mid(second_experiment));
  ASSERT_TRUE(command.WaitForJsonLines(2)) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(command.Out()), before_it + pass.json);
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(command.Out()),
            before_it + pass.json);  // nothing changed since: nothing more at the end
}

// The recording's disk fills during a pass: the run says so at once, goes on
// decoding, and records again once the disk has room, nothing lost.
TEST(LiveCommand, RecordingHeldUpByAFullDiskGoesOnWhenSpaceComesBack) {
  TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  const Pass pass = MakePass(dir, "pass.kss", 300, 2, 9);  // about 150 KiB recorded
  const QString recording = QString::fromStdString(disk.PathOf("live.kss"));
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--record-to", recording});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(pass.bytes);
  ASSERT_TRUE(
      command.WaitForStatus("recording to " + recording + " held up (No space left on device): frames wait in memory"))
      << command.Err();
  ASSERT_TRUE(command.WaitForJsonLines(299)) << command.Err();

  ASSERT_TRUE(disk.Resize(1024 * 1024));
  ASSERT_TRUE(command.WaitForStatus("recording to " + recording + " goes on, no frame lost")) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json);
  EXPECT_EQ(fixtures::JsonOfKissCapture(recording.toStdString()), fixtures::LastLinePerRecord(command.Out()));
}

// A disk still full when the run ends: the frames waiting for it are left
// out, which the run says, and it fails; the file holds no part of a frame.
TEST(LiveCommand, RecordingStillHeldUpAtTheEndFailsTheRun) {
  TempDir dir;
  peers::SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();
  std::ofstream(disk.PathOf("filler"), std::ios::binary) << std::string(128 * 1024, 'F');
  const Pass pass = MakePass(dir, "pass.kss", 4, 2, 10);
  const std::string recording = disk.PathOf("live.kss");
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--record-to", QString::fromStdString(recording)});
  ASSERT_TRUE(tnc.WaitForClient());
  // A housekeeping frame after the pass writes its last record: every frame has arrived.
  tnc.Send(pass.bytes + QByteArray::fromStdString(KissFrame(pass.capture.frames[0])));
  ASSERT_TRUE(command.WaitForJsonLines(4)) << command.Err();
  EXPECT_EQ(command.Stop(), 1) << command.Err();
  EXPECT_TRUE(Contains(command.Err(), "zabrel-decode: " + recording + " could not be written\n")) << command.Err();
  EXPECT_TRUE(Contains(command.Err(), "zabrel-decode: 13 frames left out of " + recording + "\n")) << command.Err();
  EXPECT_EQ(std::filesystem::file_size(recording), 0u);
}

// A TNC that sends empty frames by the thousand: they are counted, and only
// the frames received are recorded, each after its timestamp.
TEST(LiveCommand, FloodOfEmptyFramesIsCountedNotRecorded) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 5, 1, 11);
  QByteArray empty_frames;
  for (int i = 0; i < 10'000; ++i) empty_frames += QByteArray("\xC0\x00\xC0", 3);
  const qsizetype middle = FrameOffset(pass.capture, 4);
  const std::string recording = dir.PathOf("live.kss");
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--record-to", QString::fromStdString(recording)});
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(empty_frames + pass.bytes.left(middle) + empty_frames + pass.bytes.mid(middle));
  ASSERT_TRUE(command.WaitForJsonLines(4)) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_TRUE(Contains(command.Err(), "zabrel-decode: 20000 frames too short for AX.25 not recorded\n"))
      << command.Err();
  EXPECT_EQ(fixtures::ReadWholeFile(recording).count(QByteArray("\xC0\x09", 2)),
            static_cast<qsizetype>(pass.capture.frames.size()));  // one timestamp a frame
  EXPECT_EQ(fixtures::JsonOfKissCapture(recording), fixtures::LastLinePerRecord(command.Out()));
}

TEST(LiveCommand, SerialLineDecodedUntilTheDeviceVanishes) {
  TempDir dir;
  const Pass pass = MakePass(dir, "pass.kss", 10, 1, 8);
  fixtures::SerialCable cable(dir);
  const QString where = QString::fromStdString(cable.ProgramEnd()) + " at 9600 Bd";
  LiveCommand command({"--kiss-serial", QString::fromStdString(cable.ProgramEnd()) + ":9600", "--json", "-"});
  ASSERT_TRUE(command.WaitForStatus("Connected to " + where)) << command.Err();
  cable.TncWrites(pass.bytes);
  ASSERT_TRUE(command.WaitForJsonLines(9)) << command.Err();

  cable.Unplug();
  EXPECT_TRUE(command.WaitForStatus(where + ": device lost, retrying in 1 s")) << command.Err();
  EXPECT_TRUE(command.WaitForStatus(where + ": no such device, retrying in 2 s")) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), pass.json);
}

}  // namespace
}  // namespace zk5
