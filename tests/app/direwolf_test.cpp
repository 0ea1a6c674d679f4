// zabrel-decode live against Direwolf as the TNC: the satellite's frames are
// turned into 9600 Bd audio by gen_packets and demodulated by direwolf, which
// serves them on its KISS TCP port.

#include <gtest/gtest.h>

#include <QProcess>
#include <functional>
#include <random>

#include "core/frame_kind.h"
#include "input/kiss_reader.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::LiveCommand;
using fixtures::TempDir;

using Frame = std::vector<std::uint8_t>;

// The AX.25 header direwolf gives "ZBRLK5-1>TLM:": both addresses with their
// command/response bit set, a UI frame, no layer 3.
const Frame kDirewolfHeader = {0xA8, 0x98, 0x9A, 0x40, 0x40, 0x40, 0xE0, 0xB4,
                               0x84, 0xA4, 0x98, 0x96, 0x6A, 0xE3, 0x03, 0xF0};

// gen_packets keeps the line end of each input line as the last information
// byte, so every frame ends with a line feed.
Frame DirewolfFrame(std::mt19937& rng, std::size_t length) {
  Frame frame = kDirewolfHeader;
  std::uniform_int_distribution<int> byte(0, 255);
  while (frame.size() < length - 1) frame.push_back(static_cast<std::uint8_t>(byte(rng)));
  frame.push_back('\n');
  return frame;
}

// Records of one housekeeping frame and two experiment frames each.
std::vector<Frame> SatelliteFrames(int records, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Frame> frames;
  for (int r = 0; r < records; ++r) {
    frames.push_back(DirewolfFrame(rng, kHousekeepingFrameBytes));
    frames.push_back(DirewolfFrame(rng, kGeneratedExperimentFrameBytes));
    frames.push_back(DirewolfFrame(rng, kGeneratedExperimentFrameBytes));
  }
  return frames;
}

// The frame in direwolf's monitor format, with its line end. The bytes a
// line cannot hold as they are (NUL, CR, LF) and "<", which could begin one,
// are written <0xNN>; every other byte stands for itself, which keeps the
// line within what gen_packets reads of it.
std::string MonitorLine(const Frame& frame) {
  std::string line = "ZBRLK5-1>TLM:";
  for (std::size_t i = kDirewolfHeader.size(); i + 1 < frame.size(); ++i) {
    const std::uint8_t byte = frame[i];
    if (byte == 0x00 || byte == '\r' || byte == '\n' || byte == '<') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "<0x%02x>", byte);
      line += escape;
    } else {
      line += static_cast<char>(byte);
    }
  }
  EXPECT_LT(line.size(), 400u);
  return line + '\n';
}

// The frames as 9600 Bd audio (a WAV file, which direwolf reads as raw samples).
QByteArray Audio(const TempDir& dir, const std::vector<Frame>& frames, const std::string& name) {
  std::string text;
  for (const Frame& frame : frames) text += MonitorLine(frame);
  const std::string monitor_file = dir.Write(name + ".txt", text);
  const std::string audio_file = dir.PathOf(name + ".wav");
  QProcess gen_packets;
  gen_packets.start("gen_packets",
                    {"-B", "9600", "-o", QString::fromStdString(audio_file), QString::fromStdString(monitor_file)});
  EXPECT_TRUE(gen_packets.waitForFinished(60'000));
  EXPECT_EQ(gen_packets.exitCode(), 0);
  return fixtures::ReadWholeFile(audio_file);
}

// True once the live recording holds `count` frames from the satellite.
std::function<bool()> RecordingHolds(const std::string& recording, std::size_t count) {
  return [recording, count] {
    RecordStore store;
    fixtures::RecordingListener listener;
    std::vector<char> buffer;
    ReadKissCapture(recording, store, listener, buffer);
    return listener.accepted.size() >= count;
  };
}

std::string KissCapture(const TempDir& dir, const std::vector<Frame>& frames) {
  std::string bytes;
  for (const Frame& frame : frames) bytes += KissFrame(frame);
  return dir.Write("frames.kss", bytes);
}

// direwolf demodulating the audio it reads from standard input, serving the
// frames on a KISS TCP port; it ends once its input ends.
class Direwolf {
 public:
  Direwolf(const TempDir& dir, quint16 kiss_port) {
    const std::string config = dir.Write("direwolf-" + std::to_string(count_++) + ".conf",
                                         "ADEVICE stdin null\n"
                                         "MODEM 9600\n"
                                         "KISSPORT " +
                                             std::to_string(kiss_port) +
                                             "\n"
                                             "AGWPORT 0\n");
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { output_ += process_.readAll(); });
    process_.start("direwolf", {"-c", QString::fromStdString(config), "-t", "0", "-q", "hd"});
    EXPECT_TRUE(WaitForOutput("Ready to accept KISS TCP client application 0")) << output_.toStdString();
  }
  ~Direwolf() {
    process_.kill();
    process_.waitForFinished();
  }

  bool WaitForOutput(const char* text) {
    return QTest::qWaitFor([&] { return output_.contains(text); }, fixtures::kWaitMs);
  }
  // Plays the audio once the command is attached. direwolf ends when its
  // input ends, and may do so before it has handed its last frame to the
  // client; so its input stays open until `delivered` says every frame has
  // arrived, and only then ends.
  void Play(const QByteArray& audio, const std::function<bool()>& delivered) {
    ASSERT_TRUE(WaitForOutput("Attached to KISS TCP client application 0")) << output_.toStdString();
    process_.write(audio);
    EXPECT_TRUE(QTest::qWaitFor(delivered, fixtures::kWaitMs)) << "direwolf did not deliver every frame";
    process_.closeWriteChannel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, fixtures::kWaitMs));
  }

 private:
  inline static int count_ = 0;
  QProcess process_;
  QByteArray output_;
};

QStringList LiveArguments(quint16 port, const std::string& recording) {
  return {"--kiss-tcp",  QString("127.0.0.1:%1").arg(port), "--json", "-",
          "--record-to", QString::fromStdString(recording)};
}

TEST(Direwolf, FramesDecodedLiveAsFromTheRecordingAndFromACaptureOfTheSameFrames) {
  TempDir dir;
  const std::vector<Frame> frames = SatelliteFrames(8, 1);
  const QByteArray audio = Audio(dir, frames, "pass");
  const quint16 port = fixtures::FreePort();
  const QString where = QString("127.0.0.1:%1").arg(port);

  Direwolf direwolf(dir, port);
  const std::string recording = dir.PathOf("live.kss");
  LiveCommand command(LiveArguments(port, recording));
  ASSERT_TRUE(command.WaitForStatus("Connected to " + where)) << command.Err();
  direwolf.Play(audio, RecordingHolds(recording, frames.size()));
  ASSERT_TRUE(command.WaitForStatus(where + ": connection closed by the TNC, retrying in 1 s")) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();

  EXPECT_TRUE(command.Err().find("8 records from " + where.toStdString() + ", 24 frames accepted") != std::string::npos)
      << command.Err();
  const QByteArray live = fixtures::LastLinePerRecord(command.Out());
  EXPECT_EQ(live.count('\n'), 8);
  EXPECT_FALSE(live.contains(R"("time":null)"));  // every record has the time it was received at
  EXPECT_EQ(live, fixtures::JsonOfKissCapture(recording));
  EXPECT_EQ(fixtures::WithoutTimes(live), fixtures::JsonOfKissCapture(KissCapture(dir, frames)));
}

TEST(Direwolf, CommandReconnectsToARestartedDirewolfAndDecodesWhatFollows) {
  TempDir dir;
  const std::vector<Frame> frames = SatelliteFrames(8, 2);
  const std::vector<Frame> before(frames.begin(), frames.begin() + 12);
  const std::vector<Frame> after(frames.begin() + 12, frames.end());
  const QByteArray audio_before = Audio(dir, before, "before");
  const QByteArray audio_after = Audio(dir, after, "after");
  const quint16 port = fixtures::FreePort();
  const QString where = QString("127.0.0.1:%1").arg(port);
  const std::string recording = dir.PathOf("live.kss");

  auto direwolf = std::make_unique<Direwolf>(dir, port);
  LiveCommand command(LiveArguments(port, recording));
  ASSERT_TRUE(command.WaitForStatus("Connected to " + where)) << command.Err();
  direwolf->Play(audio_before, RecordingHolds(recording, before.size()));
  ASSERT_TRUE(command.WaitForStatus(where + ": connection closed by the TNC, retrying in 1 s")) << command.Err();

  direwolf = std::make_unique<Direwolf>(dir, port);
  ASSERT_TRUE(command.WaitForStatus("Connected to " + where, 2)) << command.Err();
  direwolf->Play(audio_after, RecordingHolds(recording, frames.size()));
  ASSERT_TRUE(command.WaitForStatus(where + ": connection closed by the TNC, retrying in 1 s", 2)) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();

  const QByteArray live = fixtures::LastLinePerRecord(command.Out());
  EXPECT_EQ(live.count('\n'), 8);
  EXPECT_FALSE(live.contains(R"("time":null)"));  // every record has the time it was received at
  EXPECT_EQ(live, fixtures::JsonOfKissCapture(recording));
  EXPECT_EQ(fixtures::WithoutTimes(live), fixtures::JsonOfKissCapture(KissCapture(dir, frames)));
}

}  // namespace
}  // namespace zk5
