// zabrel-decode --forward: every frame received live posted to a SIDS server
// the test plays, and kept in the queue on disk while the server refuses it.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "export/frame_queue.h"
#include "tests/app/http_server_fixture.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::HttpAnswer;
using fixtures::HttpRequest;
using fixtures::HttpServer;
using fixtures::LiveCommand;
using fixtures::LoopbackTnc;
using fixtures::TempDir;
using peers::SmallTmpfs;

// The station's settings; the callsign has characters a form must encode.
std::string ConfIni(const QString& sids_url) {
  return "SIDS_URL = " + sids_url.toStdString() +
         "\nNORAD_ID = 99999\nCALLSIGN = DK0XY/P+1 &x=y\nLONGITUDE = 8.95564E\nLATITUDE = 49.73145N\n";
}

// One station's runs of zabrel-decode --forward: its program beside its
// conf.ini, its own data folder for the queue.
class Station {
 public:
  Station(const TempDir& dir, const QString& sids_url)
      : program_(fixtures::ProgramWithConfIni(dir.PathOf("bin"), ConfIni(sids_url))) {
    environment_.insert("XDG_DATA_HOME", QString::fromStdString(dir.PathOf("data")));
  }

  std::unique_ptr<LiveCommand> Run(const LoopbackTnc& tnc) const {
    return std::make_unique<LiveCommand>(
        QStringList{"--kiss-tcp", tnc.Address(), "--forward", "--json", "-", "--idle-flush", "60"}, program_,
        environment_);
  }

 private:
  QString program_;
  QProcessEnvironment environment_;
};

std::vector<std::vector<std::uint8_t>> Frames(int records, std::uint32_t seed) {
  return GenerateCapture({.housekeeping_frames = records, .experiments_per_housekeeping = 1, .seed = seed}).frames;
}

void SendFrames(LoopbackTnc& tnc, const std::vector<std::vector<std::uint8_t>>& frames) {
  for (const std::vector<std::uint8_t>& frame : frames) {
    tnc.Send(QByteArray::fromStdString(KissFrame(frame)));
    QTest::qWait(20);
  }
}

QString FrameHex(const std::vector<std::uint8_t>& frame) {
  return QString::fromStdString(UpperHex(frame.data(), frame.size()));
}

QString FieldOf(const HttpRequest& request, const QString& name) {
  return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(name, QUrl::FullyDecoded);
}

// The frames the requests carried, in order.
QStringList PostedFrames(const std::vector<HttpRequest>& requests) {
  QStringList frames;
  for (const HttpRequest& request : requests) frames << FieldOf(request, "frame");
  return frames;
}

QStringList HexOf(const std::vector<std::vector<std::uint8_t>>& frames) {
  QStringList hex;
  for (const auto& frame : frames) hex << FrameHex(frame);
  return hex;
}

TEST(ForwardCommand, EveryFrameIsPostedWithTheStationsFields) {
  TempDir dir;
  HttpServer server({HttpAnswer{201}});
  const Station station(dir, server.Url());
  LoopbackTnc tnc;
  const auto command = station.Run(tnc);
  ASSERT_TRUE(tnc.WaitForClient());
  const auto frames = Frames(3, 8);
  SendFrames(tnc, frames);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == frames.size(); }, fixtures::kWaitMs));
  ASSERT_EQ(command->Stop(), 0) << command->Err();

  const QList<QByteArray> json = fixtures::LastLinePerRecord(command->Out()).split('\n');
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const HttpRequest& request = server.Requests()[f];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/telemetry/");
    EXPECT_EQ(request.content_type, "application/x-www-form-urlencoded");
    const QStringList names = [&] {
      QStringList keys;
      for (const auto& [key, value] : QUrlQuery(QString::fromUtf8(request.body)).queryItems()) keys << key;
      return keys;
    }();
    EXPECT_EQ(names, (QStringList{"noradID", "source", "timestamp", "frame", "locator", "longitude", "latitude"}));
    EXPECT_EQ(FieldOf(request, "noradID"), "99999");
    EXPECT_EQ(FieldOf(request, "source"), "DK0XY/P+1 &x=y");
    EXPECT_EQ(FieldOf(request, "frame"), FrameHex(frames[f]));
    EXPECT_EQ(FieldOf(request, "locator"), "longLat");
    EXPECT_EQ(FieldOf(request, "longitude"), "8.95564E");
    EXPECT_EQ(FieldOf(request, "latitude"), "49.73145N");
    // A housekeeping frame's time is its record's reception time.
    if (f % 2 == 0) {
      EXPECT_EQ(FieldOf(request, "timestamp"),
                QJsonDocument::fromJson(json[static_cast<qsizetype>(f / 2)]).object()["time"].toString());
    }
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)")
                    .match(FieldOf(request, "timestamp"))
                    .hasMatch())
        << FieldOf(request, "timestamp").toStdString();
  }
  EXPECT_NE(command->Err().find("zabrel-decode: forwarding: forwarded 6, queued 0\n"), std::string::npos)
      << command->Err();
}

// A server that refuses the frames, or cannot be reached: they stay queued,
// and the next run sends them first, in order, before its own.
TEST(ForwardCommand, RefusedFramesAreQueuedAndTheNextRunSendsThemFirst) {
  const struct {
    const char* name;
    int status;  // 0: nobody listens on the port
    const char* error;
  } cases[] = {
      {"bad request", 400, "last error: HTTP 400: {\"error\":\"refused\"}"},
      {"server error", 500, "last error: HTTP 500: {\"error\":\"refused\"}"},
      {"connection refused", 0, "last error: Connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const quint16 port = fixtures::FreePort();
    const auto first_frames = Frames(2, 9);
    {
      std::unique_ptr<HttpServer> refusing;
      if (c.status != 0) refusing = std::make_unique<HttpServer>(std::deque<HttpAnswer>{{c.status}}, port);
      const Station station(dir, QString("http://127.0.0.1:%1/api/telemetry/").arg(port));
      LoopbackTnc tnc;
      const auto command = station.Run(tnc);
      ASSERT_TRUE(tnc.WaitForClient());
      SendFrames(tnc, first_frames);
      ASSERT_TRUE(command->WaitForStatus("forwarding: forwarded 0, queued 4, " + QString(c.error))) << command->Err();
      ASSERT_EQ(command->Stop(), 0) << command->Err();
      if (refusing) {
        EXPECT_TRUE(PostedFrames(refusing->Requests()).startsWith(HexOf(first_frames).front()));
      }
    }
    HttpServer taking({HttpAnswer{201}}, port);
    const Station station(dir, taking.Url());
    LoopbackTnc tnc;
    const auto command = station.Run(tnc);
    ASSERT_TRUE(tnc.WaitForClient());
    const auto next_frames = Frames(1, 10);
    SendFrames(tnc, next_frames);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taking.Requests().size() == 6; }, fixtures::kWaitMs));
    ASSERT_EQ(command->Stop(), 0) << command->Err();
    EXPECT_EQ(PostedFrames(taking.Requests()), HexOf(first_frames) + HexOf(next_frames));
    EXPECT_NE(command->Err().find("forwarded 6, queued 0\n"), std::string::npos) << command->Err();
  }
}

TEST(ForwardCommand, FramesArrivingDuringASlowAnswerFollowItInOrder) {
  TempDir dir;
  HttpServer server({HttpAnswer{201, 1500}, HttpAnswer{201}});
  const Station station(dir, server.Url());
  LoopbackTnc tnc;
  const auto command = station.Run(tnc);
  ASSERT_TRUE(tnc.WaitForClient());
  const auto frames = Frames(3, 11);
  SendFrames(tnc, frames);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == frames.size(); }, fixtures::kWaitMs));
  ASSERT_EQ(command->Stop(), 0) << command->Err();
  EXPECT_EQ(PostedFrames(server.Requests()), HexOf(frames));
  EXPECT_EQ(command->Err().find("last error"), std::string::npos) << command->Err();
}

// A queue on a full disk: said at once, the frames wait in memory and are
// stored once there is room again; frames neither forwarded nor stored at the
// end are counted and fail the run.
TEST(ForwardCommand, AFullDiskIsSaidAndNoFrameIsLostSilently) {
  const struct {
    const char* name;
    bool room_again;
  } cases[] = {{"the disk stays full", false}, {"room again during the run", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SmallTmpfs disk(dir.PathOf("data"), 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const quint16 port = fixtures::FreePort();
    const auto frames = Frames(2, 13);
    {
      const Station station(dir, QString("http://127.0.0.1:%1/api/telemetry/").arg(port));
      LoopbackTnc tnc;
      const auto command = station.Run(tnc);
      ASSERT_TRUE(tnc.WaitForClient());
      disk.Fill();
      SendFrames(tnc, frames);
      ASSERT_TRUE(command->WaitForStatus(
          "forwarding: forwarded 0, queued 4, 4 not stored: No space left on device, last error: Connection refused"))
          << command->Err();
      if (c.room_again) {
        disk.Free();
        ASSERT_TRUE(command->WaitForStatus("forwarding: forwarded 0, queued 4, last error: Connection refused"))
            << command->Err();
      }
      EXPECT_EQ(command->Stop(), c.room_again ? 0 : 1) << command->Err();
      EXPECT_EQ(command->Err().find("neither forwarded nor stored") == std::string::npos, c.room_again)
          << command->Err();
      if (!c.room_again) {
        EXPECT_NE(command->Err().find(
                      "zabrel-decode: forwarding: 4 frames neither forwarded nor stored (No space left on device)\n"),
                  std::string::npos)
            << command->Err();
      }
    }
    disk.Free();
    HttpServer taking({HttpAnswer{201}}, port);
    const Station station(dir, taking.Url());
    LoopbackTnc tnc;
    const auto command = station.Run(tnc);
    ASSERT_TRUE(tnc.WaitForClient());
    const auto next_frames = Frames(1, 14);
    SendFrames(tnc, next_frames);
    const QStringList expected = (c.room_again ? HexOf(frames) : QStringList{}) + HexOf(next_frames);
    ASSERT_TRUE(QTest::qWaitFor([&] { return taking.Requests().size() == static_cast<std::size_t>(expected.size()); },
                                fixtures::kWaitMs));
    ASSERT_EQ(command->Stop(), 0) << command->Err();
    EXPECT_EQ(PostedFrames(taking.Requests()), expected);
  }
}

// A frame whose line is in the queue's file survives a kill -9 of the run.
TEST(ForwardCommand, StoredFramesSurviveAKill) {
  TempDir dir;
  const quint16 port = fixtures::FreePort();
  const auto frames = Frames(3, 15);
  {
    const Station station(dir, QString("http://127.0.0.1:%1/api/telemetry/").arg(port));
    LoopbackTnc tnc;
    const auto command = station.Run(tnc);
    ASSERT_TRUE(tnc.WaitForClient());
    SendFrames(tnc, frames);
    const std::string queue_file = dir.PathOf("data/zabrel-k5/sids-queue/frames");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixtures::ReadWholeFile(queue_file).count('\n') == static_cast<qsizetype>(frames.size()); },
        fixtures::kWaitMs));
    EXPECT_EQ(command->Stop(SIGKILL), -1);
  }
  HttpServer taking({HttpAnswer{201}}, port);
  const Station station(dir, taking.Url());
  LoopbackTnc tnc;
  const auto command = station.Run(tnc);
  ASSERT_TRUE(tnc.WaitForClient());
  ASSERT_TRUE(QTest::qWaitFor([&] { return taking.Requests().size() == frames.size(); }, fixtures::kWaitMs));
  ASSERT_EQ(command->Stop(), 0) << command->Err();
  EXPECT_EQ(PostedFrames(taking.Requests()), HexOf(frames));
}

TEST(ForwardCommand, ASecondRunAtOnceLeavesTheQueueToTheFirst) {
  TempDir dir;
  HttpServer server({HttpAnswer{201}});
  const Station station(dir, server.Url());
  LoopbackTnc tnc;
  const auto first = station.Run(tnc);
  ASSERT_TRUE(tnc.WaitForClient());
  LoopbackTnc other_tnc;
  const auto second = station.Run(other_tnc);
  EXPECT_EQ(second->WaitForExit(), 1);
  EXPECT_NE(second->Err().find("/zabrel-k5/sids-queue is in use by another run\n"), std::string::npos) << second->Err();
  EXPECT_EQ(first->Stop(), 0) << first->Err();
}

TEST(ForwardCommand, NothingIsSentWithoutACallsignAndALocation) {
  TempDir dir;
  HttpServer server({HttpAnswer{201}});
  const QString program =
      fixtures::ProgramWithConfIni(dir.PathOf("bin"), "SIDS_URL=" + server.Url().toStdString() + "\nNORAD_ID=99999\n");
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--forward"}, program);
  EXPECT_EQ(command.WaitForExit(), 1);
  EXPECT_NE(command.Err().find("zabrel-decode: cannot forward: CALLSIGN is missing in conf.ini\n"), std::string::npos)
      << command.Err();
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace zk5
