// zabrel-decode publishing to a real MQTT broker (mosquitto) the test starts
// itself on a loopback port, heard by mosquitto_sub.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>
#include <set>

#include "export/mqtt_publisher.h"
#include "export/upper_hex.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "tools/peers/mosquitto_broker.h"

namespace zk5 {
namespace {

using fixtures::LiveCommand;
using fixtures::LoopbackTnc;
using fixtures::TempDir;
using peers::MosquittoBroker;
using peers::MqttSubscriber;

constexpr std::int64_t kFirstReceptionMs = 1'797'000'000'123;
constexpr std::int64_t kStepMs = 250;

// A broker and, once it runs, a subscriber to everything under `prefix`.
struct Broker {
  Broker(const TempDir& dir, const QString& prefix, MosquittoBroker::Persistence persistence)
      : broker(dir.PathOf("broker"), persistence), prefix(prefix) {
    EXPECT_TRUE(broker.Start()) << "mosquitto is installed by scripts/setup --tests\n" << broker.Log().toStdString();
    subscriber.emplace(broker.Port(), prefix, "zk5-command-test");
    EXPECT_TRUE(subscriber->WaitUntilSubscribed(fixtures::kWaitMs));
  }
  // Waits until `count` different messages came on PREFIX/leaf; the first
  // arrival of each, in the order they came.
  std::vector<std::string> FirstArrivals(const QString& leaf, std::size_t count) {
    std::vector<std::string> first;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          std::set<std::string> seen;
          first.clear();
          for (const QByteArray& payload : subscriber->Payloads(leaf)) {
            if (seen.insert(payload.toStdString()).second) first.push_back(payload.toStdString());
          }
          return first.size() >= count;
        },
        fixtures::kWaitMs))
        << leaf.toStdString() << ": " << first.size() << " of " << count;
    return first;
  }
  QByteArray Status() const { return peers::RetainedMessage(broker.Port(), prefix + "/status"); }

  MosquittoBroker broker;
  QString prefix;
  std::optional<MqttSubscriber> subscriber;
};

std::vector<std::string> Lines(const QByteArray& text) {
  std::vector<std::string> lines;
  for (const QByteArray& line : text.split('\n')) {
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  }
  return lines;
}

// The frames' payloads, their times those of the timestamped capture.
std::vector<std::string> FramePayloads(const GeneratedCapture& capture) {
  std::vector<std::string> payloads;
  for (std::size_t f = 0; f < capture.frames.size(); ++f)
    payloads.push_back(FrameJson(capture.frames[f], kFirstReceptionMs + static_cast<std::int64_t>(f) * kStepMs));
  return payloads;
}

// The frames of the payloads, as their hex digits, each with a time.
std::vector<std::string> FramesWithATime(const std::vector<std::string>& payloads) {
  std::vector<std::string> frames;
  for (const std::string& payload : payloads) {
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(payload)).object();
    frames.push_back(object["time"].isString() ? object["frame"].toString().toStdString() : "no time: " + payload);
  }
  return frames;
}

std::vector<std::string> HexOf(const GeneratedCapture& capture) {
  std::vector<std::string> frames;
  for (const std::vector<std::uint8_t>& frame : capture.frames) frames.push_back(UpperHex(frame.data(), frame.size()));
  return frames;
}

// The prefix defaults to the station of conf.ini; each record is published
// as the bytes --json writes for it, each frame with its reception time.
TEST(MqttCommand, AFileRunPublishesEveryRecordAndFrameAsTheJsonLinesHoldThem) {
  TempDir dir;
  Broker broker(dir, "zabrelk5/DK0XY_P", MosquittoBroker::Persistence::kOff);
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 300,
                                                    .experiments_per_housekeeping = 2,
                                                    .seed = 3,
                                                    .first_reception_ms = kFirstReceptionMs,
                                                    .reception_step_ms = kStepMs});
  const std::string path = dir.Write("pass.kss", capture.file_bytes);
  const QString program = fixtures::ProgramWithConfIni(dir.PathOf("bin"), "CALLSIGN = DK0XY/P\n");

  LiveCommand command(
      {"--kiss", "--mqtt", QString("mqtt://127.0.0.1:%1").arg(broker.broker.Port()), QString::fromStdString(path)},
      program);
  ASSERT_EQ(command.WaitForExit(), 0) << command.Err();
  EXPECT_NE(command.Err().find("MQTT: mqtt://127.0.0.1:" + std::to_string(broker.broker.Port()) +
                               "/zabrelk5/DK0XY_P: published 1200, queued 0\n"),
            std::string::npos)
      << command.Err();
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("pass.csv"))) << "publishing is an output";

  EXPECT_EQ(broker.FirstArrivals("records", 300), Lines(fixtures::JsonOfKissCapture(path)));
  EXPECT_EQ(broker.FirstArrivals("frames", 900), FramePayloads(capture));
  EXPECT_EQ(broker.Status(), "offline");
}

// With solar-cell figures and derived channels asked for, the records carry
// them as the --json lines of the same run do.
TEST(MqttCommand, AFileRunPublishesTheFiguresAndDerivedValuesOfItsJsonLines) {
  TempDir dir;
  Broker broker(dir, "analysis", MosquittoBroker::Persistence::kOff);
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 20, .seed = 8});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  LiveCommand command({"--kiss", "--json", "-", "--iv-figures", "--derived", ZK5_SOURCE_DIR "/samples/derived.ini",
                       "--mqtt", broker.broker.Url("analysis"), path});
  ASSERT_EQ(command.WaitForExit(), 0) << command.Err();
  const std::vector<std::string> lines = Lines(command.Out());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_NE(lines[0].find("\"iv_figures\":{\"ZpXp\":"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"derived\":{\"bus power\":"), std::string::npos) << lines[0];
  EXPECT_EQ(broker.FirstArrivals("records", 20), lines);
}

TEST(MqttCommand, AFileRunWhoseBrokerCannotBeReachedFailsWithoutSayingTheCredentials) {
  TempDir dir;
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .seed = 2});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  const QString url = QString("mqtt://station:secret@127.0.0.1:%1/p").arg(fixtures::FreePort());
  LiveCommand command({"--kiss", "--mqtt", url, path});
  EXPECT_EQ(command.WaitForExit(), 1);
  EXPECT_NE(command.Err().find("MQTT: 2 records and 4 frames not acknowledged by mqtt://127.0.0.1:"), std::string::npos)
      << command.Err();
  EXPECT_EQ(command.Err().find("secret"), std::string::npos) << command.Err();

  LiveCommand usage({"--kiss", "--mqtt", "mqtt://station:secret@127.0.0.1:0/p", path});
  EXPECT_EQ(usage.WaitForExit(), 2);
  EXPECT_NE(usage.Err().find("--mqtt needs mqtt://"), std::string::npos) << usage.Err();
  EXPECT_EQ(usage.Err().find("secret"), std::string::npos) << usage.Err();
}

// The broker goes away during a live run and comes back on the same port:
// every frame and record reaches the subscriber, in order, the records the
// same lines, one for one, as --json writes.
TEST(MqttCommand, ALiveRunPublishesAcrossABrokerRestartLosingNothing) {
  TempDir dir;
  Broker broker(dir, "live", MosquittoBroker::Persistence::kOn);
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 9, .experiments_per_housekeeping = 1, .seed = 6});
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--iv-figures", "--idle-flush", "60", "--mqtt",
                       broker.broker.Url("live")});
  ASSERT_TRUE(tnc.WaitForClient());
  ASSERT_TRUE(command.WaitForStatus("MQTT: connected to " + broker.broker.Url("live"))) << command.Err();
  const auto send = [&](std::size_t first, std::size_t end) {
    for (std::size_t f = first; f < end; ++f) tnc.Send(QByteArray::fromStdString(KissFrame(capture.frames[f])));
  };
  send(0, 6);
  ASSERT_EQ(broker.FirstArrivals("records", 2).size(), 2u);
  EXPECT_EQ(broker.Status(), "online");
  broker.broker.Stop();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return command.Err().find("MQTT: the link to " + broker.broker.Url("live").toStdString() + " was lost") !=
               std::string::npos;
      },
      fixtures::kWaitMs))
      << command.Err();
  send(6, 12);
  ASSERT_TRUE(command.WaitForJsonLines(5));
  ASSERT_TRUE(broker.broker.Start()) << broker.broker.Log().toStdString();
  send(12, 18);
  ASSERT_TRUE(command.WaitForStatus("MQTT: connected to " + broker.broker.Url("live"), 2)) << command.Err();
  ASSERT_EQ(command.Stop(), 0) << command.Err();

  // A live run's frames carry the time they came.
  EXPECT_EQ(FramesWithATime(broker.FirstArrivals("frames", 18)), HexOf(capture));
  EXPECT_EQ(broker.FirstArrivals("records", 9), Lines(command.Out()));
  EXPECT_EQ(broker.Status(), "offline");
}

// A run that ends without a word (kill -9) leaves its last will: "offline".
TEST(MqttCommand, TheLastWillSaysOfflineWhenALiveRunIsKilled) {
  TempDir dir;
  Broker broker(dir, "will", MosquittoBroker::Persistence::kOff);
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--mqtt", broker.broker.Url("will")});
  ASSERT_TRUE(tnc.WaitForClient());
  ASSERT_TRUE(command.WaitForStatus("MQTT: connected to " + broker.broker.Url("will"))) << command.Err();
  ASSERT_TRUE(QTest::qWaitFor([&] { return broker.Status() == "online"; }, fixtures::kWaitMs));
  command.Stop(SIGKILL);
  EXPECT_TRUE(QTest::qWaitFor([&] { return broker.Status() == "offline"; }, fixtures::kWaitMs));
}

}  // namespace
}  // namespace zk5
