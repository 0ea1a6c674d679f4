#include "export/mqtt_publisher.h"

#include <gtest/gtest.h>

#include <QTest>
#include <mutex>
#include <set>

#include "core/experiment_decoder.h"
#include "core/housekeeping_decoder.h"
#include "export/json_lines.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/peers/mosquitto_broker.h"

namespace zk5 {
namespace {

using peers::MosquittoBroker;
using peers::MqttSubscriber;

constexpr int kWaitMs = 20'000;
constexpr std::int64_t kFirstReceptionMs = 1'797'000'000'123;

struct UrlCase {
  const char* url;
  bool valid;
  const char* host = "";
  int port = MqttTarget::kDefaultPort;
  const char* user = "";
  const char* password = "";
  const char* prefix = "";
};

TEST(MqttUrl, TheTargetOfEachUrl) {
  const UrlCase cases[] = {
      {"mqtt://broker.example", true, "broker.example"},
      {"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884},
      {"MQTT://host:1884/", true, "host", 1884},
      {"mqtt://host/ground/DK0XY/", true, "host", 1883, "", "", "ground/DK0XY"},
      {"mqtt://[::1]:1884/p", true, "::1", 1884, "", "", "p"},
      {"mqtt://[::1]/p", true, "::1", 1883, "", "", "p"},
      {"mqtt://station:s3cr%40t@host:1884/p", true, "host", 1884, "station", "s3cr@t", "p"},
      {"mqtt://station@host", true, "host", 1883, "station"},
      {"http://host", false},
      {"mqtt://", false},
      {"mqtt://:1883", false},
      {"mqtt://host:0", false},
      {"mqtt://host:65536", false},
      {"mqtt://host:port", false},
      {"mqtt://host:", false},
      {"mqtt://[::1", false},
      {"mqtt://[::1]x", false},
      {"mqtt://:pass@host", false},
      {"mqtt://user:%4@host", false},
      {"mqtt://host/a/+/b", false},
      {"mqtt://host/a/#", false},
      {"mqtt://host/a\nb", false},
  };
  for (const UrlCase& c : cases) {
    const std::optional<MqttTarget> target = ParseMqttUrl(c.url);
    ASSERT_EQ(target.has_value(), c.valid) << c.url;
    if (!target) continue;
    EXPECT_EQ(*target, (MqttTarget{c.host, c.port, c.user, c.password, c.prefix})) << c.url;
  }
}

TEST(MqttUrl, DescribedWithoutUserOrPassword) {
  MqttTarget target = *ParseMqttUrl("mqtt://station:secret@[::1]:1884/p/q");
  EXPECT_EQ(target.Describe(), "mqtt://[::1]:1884/p/q");
  EXPECT_EQ(target.Topic("records"), "p/q/records");
}

TEST(MqttUrl, TheDefaultPrefixIsOneLevelPerStation) {
  EXPECT_EQ(DefaultMqttPrefix("DK0XY"), "zabrelk5/DK0XY");
  EXPECT_EQ(DefaultMqttPrefix("DK0XY, roof=1"), "zabrelk5/DK0XY, roof=1");
  EXPECT_EQ(DefaultMqttPrefix("a/b+c#d\te"), "zabrelk5/a_b_c_d_e");
  EXPECT_EQ(DefaultMqttPrefix(""), "zabrelk5");
}

TEST(MqttPayloads, FrameWithItsTimeOrNullAndRecordAsItsJsonLine) {
  const std::vector<std::uint8_t> frame{0x00, 0xAB, 0x0F};
  EXPECT_EQ(FrameJson(frame, kFirstReceptionMs), R"({"time":"2026-12-11T14:40:00.123Z","frame":"00AB0F"})");
  EXPECT_EQ(FrameJson(frame, kUnknownTime), R"({"time":null,"frame":"00AB0F"})");

  RecordStore store;
  fixtures::AppendRecordOf(store, fixtures::CounterFrame(7), kFirstReceptionMs);
  std::string line;
  AppendJsonRecord(1, store.RecordAt(1), line);
  EXPECT_EQ(RecordJson(1, store.RecordAt(1)) + "\n", line);
}

// What a publisher said, gathered from whichever thread said it.
class Notices {
 public:
  MqttPublisher::Notice Sink() {
    return [this](const std::string& text) {
      const std::lock_guard lock(mutex_);
      said_.push_back(text);
    };
  }
  std::vector<std::string> Said() const {
    const std::lock_guard lock(mutex_);
    return said_;
  }
  int Count(const std::string& part) const {
    int count = 0;
    for (const std::string& text : Said()) count += text.find(part) != std::string::npos ? 1 : 0;
    return count;
  }
  std::string All() const {
    std::string all;
    for (const std::string& text : Said()) all += text + "\n";
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> said_;
};

RecordStore StoreOfRecords(int count) {
  RecordStore store;
  for (int r = 1; r <= count; ++r) fixtures::AppendRecordOf(store, fixtures::CounterFrame(r), kFirstReceptionMs + r);
  return store;
}

std::vector<std::uint8_t> FrameNumbered(int n) {
  return {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF), 0xC0};
}

// The payloads a subscriber kept: the first time each came, in the order
// they came (QoS 1 may bring one twice).
std::vector<QByteArray> FirstArrivals(const std::vector<QByteArray>& payloads) {
  std::set<QByteArray> seen;
  std::vector<QByteArray> first;
  for (const QByteArray& payload : payloads) {
    if (seen.insert(payload).second) first.push_back(payload);
  }
  return first;
}

// A broker on a free loopback port and, once it runs, a subscriber to
// everything under the prefix "zk5test".
struct BrokerFixture {
  explicit BrokerFixture(MosquittoBroker::Persistence persistence) : broker(dir.PathOf("broker"), persistence) {
    EXPECT_TRUE(broker.Start()) << "mosquitto is installed by scripts/setup --tests\n" << broker.Log().toStdString();
    subscriber.emplace(broker.Port(), "zk5test", "zk5-test-subscriber");
    EXPECT_TRUE(subscriber->WaitUntilSubscribed(kWaitMs));
  }
  MqttTarget Target() const { return *ParseMqttUrl(broker.Url("zk5test").toStdString()); }
  std::vector<QByteArray> Payloads(const QString& leaf) { return subscriber->Payloads(leaf); }

  fixtures::TempDir dir;
  MosquittoBroker broker;
  std::optional<MqttSubscriber> subscriber;
};

TEST(MqttPublisher, RecordsAndFramesArriveInOrderTheStatusRetained) {
  BrokerFixture fixture(MosquittoBroker::Persistence::kOff);
  const RecordStore store = StoreOfRecords(40);
  Notices notices;
  MqttPublisher publisher(fixture.Target(), notices.Sink());
  ASSERT_TRUE(publisher.Start()) << publisher.StartProblem();
  std::vector<QByteArray> records;
  std::vector<QByteArray> frames;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    publisher.PublishFrame(FrameNumbered(r), r % 2 == 0 ? kFirstReceptionMs + r : kUnknownTime);
    publisher.PublishRecord(r, store.RecordAt(r));
    frames.push_back(
        QByteArray::fromStdString(FrameJson(FrameNumbered(r), r % 2 == 0 ? kFirstReceptionMs + r : kUnknownTime)));
    records.push_back(QByteArray::fromStdString(RecordJson(r, store.RecordAt(r))));
  }
  ASSERT_TRUE(publisher.WaitUntilAcknowledged(std::chrono::seconds(10)));
  EXPECT_EQ(publisher.Records().published, 40);
  EXPECT_EQ(publisher.Frames().published, 40);
  EXPECT_EQ(publisher.StateText(), "published 80, queued 0");
  EXPECT_EQ(publisher.LossText(), "");
  EXPECT_EQ(peers::RetainedMessage(fixture.broker.Port(), "zk5test/status"), "online");

  ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.Payloads("frames").size() >= 40; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.Payloads("records").size() >= 40; }, kWaitMs));
  EXPECT_EQ(fixture.Payloads("records"), records);
  EXPECT_EQ(fixture.Payloads("frames"), frames);

  publisher.Stop();
  EXPECT_EQ(peers::RetainedMessage(fixture.broker.Port(), "zk5test/status"), "offline");
  EXPECT_EQ(notices.Count("MQTT: connected to mqtt://127.0.0.1:"), 1) << notices.All();
}

// The broker goes away mid-stream and comes back on the same port: what was
// published meanwhile waits in memory, and every record reaches the
// subscriber, in order. QoS 1 promises at least once: a message the broker
// took just before it went, whose acknowledgement was lost, comes twice.
TEST(MqttPublisher, ABrokerRestartMidStreamLosesNothingAndKeepsTheOrder) {
  BrokerFixture fixture(MosquittoBroker::Persistence::kOn);
  const RecordStore store = StoreOfRecords(300);
  Notices notices;
  MqttPublisher publisher(fixture.Target(), notices.Sink());
  ASSERT_TRUE(publisher.Start()) << publisher.StartProblem();
  ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.Connected(); }, kWaitMs));
  const auto publish = [&](int first, int last) {
    for (int r = first; r <= last; ++r) publisher.PublishRecord(r, store.RecordAt(r));
  };
  publish(1, 100);
  fixture.broker.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !publisher.Connected(); }, kWaitMs));
  publish(101, 200);
  EXPECT_GE(publisher.Records().queued, 100);
  ASSERT_TRUE(fixture.broker.Start()) << fixture.broker.Log().toStdString();
  publish(201, 300);

  ASSERT_TRUE(publisher.WaitUntilAcknowledged(std::chrono::seconds(20))) << publisher.StateText();
  EXPECT_EQ(publisher.Records().published, 300);
  std::vector<QByteArray> expected;
  for (int r = 1; r <= 300; ++r) expected.push_back(QByteArray::fromStdString(RecordJson(r, store.RecordAt(r))));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return FirstArrivals(fixture.Payloads("records")).size() >= 300; }, kWaitMs))
      << FirstArrivals(fixture.Payloads("records")).size();
  EXPECT_EQ(FirstArrivals(fixture.Payloads("records")), expected);
  EXPECT_EQ(notices.Count("was lost"), 1) << notices.All();
  EXPECT_EQ(notices.Count("MQTT: connected to"), 2) << notices.All();
}

// Started while no broker listens: it keeps trying, holds what the queue
// takes, drops and counts the rest, and says so once; the broker, once
// there, takes what was held.
TEST(MqttPublisher, AFullQueueDropsNewMessagesCountsThemAndSaysSo) {
  fixtures::TempDir dir;
  MosquittoBroker broker(dir.PathOf("broker"), MosquittoBroker::Persistence::kOff);
  Notices notices;
  MqttPublisher::Options options;
  options.capacity = 5;
  MqttPublisher publisher(*ParseMqttUrl(broker.Url("zk5test").toStdString()), notices.Sink(), options);
  ASSERT_TRUE(publisher.Start()) << publisher.StartProblem();
  const RecordStore store = StoreOfRecords(2);
  for (int f = 1; f <= 6; ++f) publisher.PublishFrame(FrameNumbered(f), kUnknownTime);
  for (int r = 1; r <= 2; ++r) publisher.PublishRecord(r, store.RecordAt(r));
  EXPECT_EQ(publisher.Frames().queued, 5);
  EXPECT_EQ(publisher.Frames().dropped, 1);
  EXPECT_EQ(publisher.Records().dropped, 2);
  EXPECT_EQ(publisher.StateText(), "published 0, queued 5, dropped 3");
  EXPECT_FALSE(publisher.WaitForRoom(std::chrono::milliseconds(50)));
  EXPECT_EQ(notices.Count("MQTT: cannot connect to " + broker.Url("zk5test").toStdString()), 1) << notices.All();
  EXPECT_EQ(notices.Count("5 messages wait for"), 1) << notices.All();

  ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
  ASSERT_TRUE(publisher.WaitForRoom(std::chrono::seconds(20)));
  ASSERT_TRUE(publisher.WaitUntilAcknowledged(std::chrono::seconds(10)));
  EXPECT_EQ(publisher.StateText(), "published 5, queued 0, dropped 3");
  EXPECT_EQ(publisher.LossText(), "2 records and 1 frame dropped: the queue of 5 messages was full");
  EXPECT_EQ(notices.Count("takes messages again; 2 records and 1 frame dropped so far"), 1) << notices.All();
}

TEST(MqttPublisher, WhatNoBrokerAcknowledgedIsSaidWithoutTheCredentials) {
  const std::string url = "mqtt://station:secret@127.0.0.1:" + std::to_string(peers::FreeLoopbackPort()) + "/p";
  Notices notices;
  MqttPublisher publisher(*ParseMqttUrl(url), notices.Sink());
  ASSERT_TRUE(publisher.Start()) << publisher.StartProblem();
  const RecordStore store = StoreOfRecords(2);
  publisher.PublishRecord(1, store.RecordAt(1));
  publisher.PublishRecord(2, store.RecordAt(2));
  publisher.PublishFrame(FrameNumbered(1), kUnknownTime);
  EXPECT_FALSE(publisher.WaitUntilAcknowledged(std::chrono::milliseconds(300)));
  EXPECT_EQ(publisher.LossText(), "2 records and 1 frame not acknowledged by " + publisher.Target().Describe());
  publisher.Stop();
  EXPECT_EQ(notices.All().find("secret"), std::string::npos) << notices.All();
  EXPECT_EQ(notices.All().find("station"), std::string::npos) << notices.All();
}

// A record goes out once the next begins or the link is quiet, and again,
// under its number, when an experiment frame changes it after that.
TEST(MqttPublisher, LiveRecordsArePublishedWhenCompleteAndAgainWhenChanged) {
  BrokerFixture fixture(MosquittoBroker::Persistence::kOff);
  MqttPublisher publisher(fixture.Target(), {});
  ASSERT_TRUE(publisher.Start()) << publisher.StartProblem();
  LiveMqttRecords live(publisher);
  RecordStore store;
  std::vector<QByteArray> expected;
  const auto housekeeping = [&] {
    live.FrameArriving(FrameKind::kHousekeeping, store);
    DecodeHousekeeping(fixtures::CounterFrame(store.RecordCount() + 1), store);
  };
  const auto experiment = [&](std::uint8_t fill) {
    live.FrameArriving(FrameKind::kExperiment, store);
    DecodeExperiment(fixtures::FrameFilledWith(fill), store);
  };
  const auto expect_record = [&](int r) {
    expected.push_back(QByteArray::fromStdString(RecordJson(r, store.RecordAt(r))));
  };
  housekeeping();
  experiment(7);
  housekeeping();
  expect_record(1);
  live.PublishLatestRecord(store);
  expect_record(2);
  live.PublishLatestRecord(store);  // nothing changed
  experiment(9);
  live.PublishLatestRecord(store);
  expect_record(2);
  housekeeping();
  live.PublishLatestRecord(store);
  expect_record(3);

  ASSERT_TRUE(publisher.WaitUntilAcknowledged(std::chrono::seconds(10)));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return fixture.Payloads("records").size() >= expected.size(); }, kWaitMs));
  EXPECT_EQ(fixture.Payloads("records"), expected);
}

}  // namespace
}  // namespace zk5
