#pragma once

// Publishing records and frames to an MQTT broker (libmosquitto, MQTT 3.1.1):
//
//   PREFIX/records   each record as its JSON Lines object (AppendJsonRecord,
//                    without the line feed)
//   PREFIX/frames    each frame as {"time":"2026-12-13T01:02:03.456Z","frame":"HEX"}
//                    (the time null when unknown)
//   PREFIX/status    "online" while connected, "offline" after a clean end
//                    and, as the last will, when the link breaks; retained
//
// Every message goes with QoS 1: the broker acknowledges each, and what it
// has not acknowledged is sent again after a reconnection, in the order it
// was published. A message may so reach a subscriber twice, never not at
// all, and the messages of a topic keep their order.
//
// The messages not yet acknowledged are held in memory, at most `capacity`
// of them (those published while the link is down or not yet ready wait in
// the publisher until it is, so that none overtakes another): while the broker is away for a while nothing is lost;
// beyond that, new records and frames are dropped, counted and said.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "core/channel_limits.h"
#include "core/frame_kind.h"
#include "core/record_store.h"
#include "export/due_records.h"
#include "export/json_lines.h"

struct mosquitto;

namespace zk5 {

// Where to publish, as mqtt://[USER[:PASSWORD]@]HOST[:PORT][/PREFIX] gives it
// (port 1883 unless given; an IPv6 host in brackets; user and password
// percent-encoded where they hold ":", "@" or "/").
struct MqttTarget {
  static constexpr int kDefaultPort = 1883;

  std::string host;
  int port = kDefaultPort;
  std::string user;  // empty: none
  std::string password;
  std::string prefix;  // the topics' first levels; empty until DefaultMqttPrefix fills it

  // "mqtt://HOST:PORT/PREFIX": never the user or the password.
  std::string Describe() const;
  std::string Topic(std::string_view leaf) const { return prefix + "/" + std::string(leaf); }

  bool operator==(const MqttTarget&) const = default;
};

// The target the URL names; nullopt when it is no mqtt:// URL with a host, a
// port 1 to 65535 and a prefix without the wildcards "+" and "#".
std::optional<MqttTarget> ParseMqttUrl(std::string_view url);

// "zabrelk5/STATION": the prefix when the URL names none. A "/", "+", "#"
// or control character of the station becomes "_", so that it stays one
// topic level; without a station, "zabrelk5".
std::string DefaultMqttPrefix(std::string_view station);

// {"time":"2026-12-13T01:02:03.456Z","frame":"HEX"}, the time null when unknown.
std::string FrameJson(std::span<const std::uint8_t> ax25, std::int64_t received_ms);

// The record's JSON Lines object, without its line feed.
std::string RecordJson(int record_number, const TelemetryRecord& record, const JsonAdditions& additions = {});

class MqttPublisher {
 public:
  struct Options {
    std::size_t capacity = 20'000;  // messages held until the broker acknowledges them
    std::chrono::seconds keepalive{30};
    // Reconnecting waits 1, 2, 4 ... seconds, at most the longest.
    std::chrono::seconds shortest_reconnect_delay{1};
    std::chrono::seconds longest_reconnect_delay{30};
  };

  // How far the messages of one topic have come.
  struct TopicCounts {
    long published = 0;  // acknowledged by the broker
    long queued = 0;     // held until the broker acknowledges them
    long dropped = 0;    // left out: the queue was full
  };

  // Told of every change of the link and of a full queue, on the publisher's
  // own thread or on the caller's.
  using Notice = std::function<void(const std::string& text)>;

  MqttPublisher(MqttTarget target, Notice notice) : MqttPublisher(std::move(target), std::move(notice), Options{}) {}
  MqttPublisher(MqttTarget target, Notice notice, Options options);
  // Stop, when not done yet.
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // Starts connecting, and reconnecting whenever the link is lost, on a
  // thread of the publisher's own. False when no client could be made
  // (StartProblem).
  bool Start();
  const std::string& StartProblem() const { return start_problem_; }

  // Both return at once; the message waits for the broker in memory, or is
  // dropped when the queue is full.
  void PublishRecord(int record_number, const TelemetryRecord& record, const JsonAdditions& additions = {});
  void PublishFrame(std::span<const std::uint8_t> ax25, std::int64_t received_ms);

  // Waits until the queue has room, for at most `longest`; false when it
  // still has none.
  bool WaitForRoom(std::chrono::milliseconds longest);
  // Waits until the broker has acknowledged every message, or has
  // acknowledged none for `quiet`; true when every message is acknowledged.
  bool WaitUntilAcknowledged(std::chrono::milliseconds quiet);
  // Says "offline" (retained), waits at most `longest` for the broker to take
  // it, and ends the link. What is still queued then is lost.
  void Stop(std::chrono::milliseconds longest = std::chrono::milliseconds(2000));

  bool Connected() const;
  TopicCounts Records() const;
  TopicCounts Frames() const;
  // "published 12, queued 3", with ", dropped 5" when the queue overflowed.
  std::string StateText() const;
  // "3 records and 10 frames were not acknowledged by mqtt://...": what was
  // queued or dropped; empty when nothing was.
  std::string LossText() const;
  const MqttTarget& Target() const { return target_; }

 private:
  enum class Kind { kRecord, kFrame, kStatus };
  struct Message {
    Kind kind;
    std::string topic;
    std::string payload;
  };

  static void OnConnect(mosquitto*, void* self, int result);
  static void OnDisconnect(mosquitto*, void* self, int result);
  static void OnPublish(mosquitto*, void* self, int message_id);

  void RunLink();
  void RunConnection();
  bool StopRequested() const;
  void ConnectionFailed(const std::string& problem);
  void HandOverPendingOnceReady();
  void Publish(Kind kind, const std::string& topic, const std::string& payload, bool retain);
  std::string HandOverLocked(const Message& message, bool retain);
  std::string HandOverPendingLocked();
  void Connected(int result);
  void Disconnected(int result);
  void Acknowledged(int message_id);
  TopicCounts& CountsOfLocked(Kind kind);
  long QueuedLocked() const { return records_.queued + frames_.queued; }
  void Say(const std::string& text) const;

  MqttTarget target_;
  Notice notice_;
  Options options_;
  mosquitto* client_ = nullptr;
  std::string start_problem_;
  bool started_ = false;
  std::thread link_;
  bool accepted_ = false;  // the link's thread: the broker accepted a connection since the last attempt

  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a message acknowledged, or the link changed
  std::condition_variable wake_;     // the link's thread: Stop
  bool stopping_ = false;
  std::deque<Message> pending_;    // records and frames waiting for the link to be ready
  std::map<int, Kind> in_flight_;  // handed to libmosquitto: message id -> what it carries
  TopicCounts records_;
  TopicCounts frames_;
  bool connected_ = false;     // the broker accepted the connection
  bool ready_ = false;         // and libmosquitto has sent again what waited from before
  bool link_said_ = false;     // the last connection attempt's outcome has been said
  bool overflowing_ = false;   // the queue is full and dropping
  long acknowledgements_ = 0;  // every message, the status too
};

// The records of a live run published as they are completed, the same as
// LiveJsonLines writes them: a record once the next housekeeping frame begins
// a new one, when the caller says the link has been quiet, and at the end; a
// record an experiment frame changed after it went out is published again
// under its number.
class LiveMqttRecords {
 public:
  // `additions` as the run's --json lines have them.
  explicit LiveMqttRecords(MqttPublisher& publisher, const JsonAdditions& additions = {})
      : publisher_(publisher), additions_(additions) {}

  void FrameArriving(FrameKind kind, const RecordStore& store) {
    due_.FrameArriving(kind, [&] { PublishLatestRecord(store); });
  }
  void PublishLatestRecord(const RecordStore& store);

 private:
  MqttPublisher& publisher_;
  JsonAdditions additions_;
  DueRecords due_;
};

}  // namespace zk5
