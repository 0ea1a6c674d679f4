// zabrel-decode live against Direwolf as the TNC: the satellite's frames are
// turned into 9600 Bd audio by gen_packets and demodulated by direwolf, which
// serves them on its KISS TCP port.

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "export/frame_queue.h"
#include "tests/app/direwolf_fixture.h"
#include "tests/app/http_server_fixture.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::Audio;
using fixtures::Direwolf;
using fixtures::Frame;
using fixtures::KissCapture;
using fixtures::LiveCommand;
using fixtures::RecordingHolds;
using fixtures::SatelliteFrames;
using fixtures::TempDir;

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

// Every frame direwolf demodulates reaches the station's SIDS server whole
// and in the order it was received.
TEST(Direwolf, FramesForwardedLiveArriveCompleteAndInOrder) {
  TempDir dir;
  const std::vector<Frame> frames = SatelliteFrames(4, 5);
  const QByteArray audio = Audio(dir, frames, "pass");
  const quint16 port = fixtures::FreePort();
  fixtures::HttpServer sids({fixtures::HttpAnswer{201}});
  const QString program = fixtures::ProgramWithConfIni(
      dir.PathOf("bin"), "SIDS_URL = " + sids.Url().toStdString() +
                             "\nNORAD_ID = 99999\nCALLSIGN = DK0XY\nLONGITUDE = 8.95564E\nLATITUDE = 49.73145N\n");
  QProcessEnvironment environment;
  environment.insert("XDG_DATA_HOME", QString::fromStdString(dir.PathOf("data")));

  Direwolf direwolf(dir, port);
  const std::string recording = dir.PathOf("live.kss");
  LiveCommand command(
      {"--kiss-tcp", QString("127.0.0.1:%1").arg(port), "--forward", "--record-to", QString::fromStdString(recording)},
      program, environment);
  ASSERT_TRUE(command.WaitForStatus(QString("Connected to 127.0.0.1:%1").arg(port))) << command.Err();
  direwolf.Play(audio, RecordingHolds(recording, frames.size()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return sids.Requests().size() == frames.size(); }, fixtures::kWaitMs))
      << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();

  for (std::size_t f = 0; f < frames.size(); ++f) {
    const QUrlQuery form(QString::fromUtf8(sids.Requests()[f].body));
    EXPECT_EQ(form.queryItemValue("frame").toStdString(), UpperHex(frames[f].data(), frames[f].size())) << f;
  }
}

}  // namespace
}  // namespace zk5
