#include "export/mqtt_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/reception_time.h"
#include "export/json_lines.h"
#include "export/upper_hex.h"

namespace zk5 {
namespace {

// Compared with the url's first characters lowered, so the scheme matches in any case.
constexpr std::string_view kScheme = "mqtt://";
// QoS 1: the broker acknowledges each message, which OnPublish reports by its id.
constexpr int kQos = 1;
constexpr std::string_view kOnline = "online";
constexpr std::string_view kOffline = "offline";
// libmosquitto numbers its messages 1 to 65535: no more may wait at once.
constexpr std::size_t kMostMessageIds = 65'000;

// Returns -1 for anything that is not a hex digit, which PercentDecoded treats as a broken escape.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text with its %XX escapes decoded; nullopt for a broken escape.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // An escape needs the % and two more characters, so "ab%4" is broken.
    if (text.size() - i < 3) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Example: "%2F" gives high 2 and low 15, so byte 47, the character "/".
    decoded += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own increment passes the %.
    i += 2;
  }
  return decoded;
}

std::optional<int> PortNumber(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars must read the whole text, so "80x", "" and a value outside 1 to 65535 are refused.
  if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535) return std::nullopt;
  return port;
}

// ASCII control characters, refused in hosts and prefixes and replaced in station names.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// HOST, [IPV6] or either with :PORT.
bool ReadHostAndPort(std::string_view text, MqttTarget& target) {
  std::optional<std::string_view> port_text;
  // A bracketed host may hold colons; only a colon right after the ] begins the port.
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    target.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return false;
    // Example: "[::1]:1884" gives host "::1" and port text "1884".
    if (!rest.empty()) port_text = rest.substr(1);
  } else {
    // Unbracketed, the first colon splits host from port; "host:" gives an empty port text, which
    // PortNumber refuses.
    const std::size_t colon = text.find(':');
    target.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) port_text = text.substr(colon + 1);
  }
  if (target.host.empty() || std::ranges::any_of(target.host, IsControl)) return false;
  // Without a port, target.port is left as it was.
  if (!port_text) return true;
  const std::optional<int> port = PortNumber(*port_text);
  if (!port) return false;
  target.port = *port;
  return true;
}

bool ReadUserInfo(std::string_view text, MqttTarget& target) {
  // The password is everything after the first colon, so it may hold more colons; without a colon
  // it is empty.
  const std::size_t colon = text.find(':');
  const std::optional<std::string> user = PercentDecoded(text.substr(0, colon));
  const std::optional<std::string> password =
      PercentDecoded(colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1));
  // An empty user is refused, an empty password is not.
  if (!user || !password || user->empty()) return false;
  target.user = *user;
  target.password = *password;
  return true;
}

std::string CountText(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// "3 records and 10 frames", "1 record", "10 frames".
std::string RecordsAndFramesText(long records, long frames) {
  // Empty when both counts are zero or below.
  std::string text;
  if (records > 0) text = CountText(records, "record", "records");
  if (records > 0 && frames > 0) text += " and ";
  if (frames > 0) text += CountText(frames, "frame", "frames");
  return text;
}

std::string ConnectionProblemText(int result) {
  // MOSQ_ERR_ERRNO means the reason is the system error left in errno.
  if (result == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(result);
}

}  // namespace

std::string MqttTarget::Describe() const {
  const std::string shown_host = host.find(':') == std::string::npos ? host : "[" + host + "]";
  return std::string(kScheme) + shown_host + ":" + std::to_string(port) + "/" + prefix;
}

std::optional<MqttTarget> ParseMqttUrl(std::string_view url) {
  if (url.size() < kScheme.size() || !std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      }))
    return std::nullopt;
  const std::string_view rest = url.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  std::string_view prefix = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  while (prefix.ends_with('/')) prefix.remove_suffix(1);

  MqttTarget target;
  // The last @ splits user info from host, so an @ in a password needs no escape.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos && !ReadUserInfo(authority.substr(0, at), target)) return std::nullopt;
  if (!ReadHostAndPort(at == std::string_view::npos ? authority : authority.substr(at + 1), target))
    return std::nullopt;
  // "+" and "#" are MQTT wildcards, which a topic published to may not hold.
  if (prefix.find_first_of("+#") != std::string_view::npos || std::ranges::any_of(prefix, IsControl))
    return std::nullopt;
  target.prefix = std::string(prefix);
  return target;
}

std::string DefaultMqttPrefix(std::string_view station) {
  // Example: station "a/b" gives "zabrelk5/a_b"; each /, +, # or control character becomes _, so
  // the station adds exactly one topic level.
  if (station.empty()) return "zabrelk5";
  std::string prefix = "zabrelk5/";
  for (const char c : station) prefix += c == '/' || c == '+' || c == '#' || IsControl(c) ? '_' : c;
  return prefix;
}

std::string FrameJson(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  std::string json = "{\"time\":";
  // A frame with no known reception time gets a JSON null time.
  json += received_ms == kUnknownTime ? "null" : "\"" + FormatUtcTime(received_ms) + "\"";
  json += ",\"frame\":\"";
  json += UpperHex(ax25.data(), ax25.size());
  json += "\"}";
  return json;
}

std::string RecordJson(int record_number, const TelemetryRecord& record, const JsonAdditions& additions) {
  std::string json;
  AppendJsonRecord(record_number, record, json, additions);
  // Each MQTT message holds one record, so it needs no line ending.
  json.pop_back();  // the line feed
  return json;
}

MqttPublisher::MqttPublisher(MqttTarget target, Notice notice, Options options)
    : target_(std::move(target)), notice_(std::move(notice)), options_(options) {
  // The capacity is cut to kMostMessageIds, so the waiting messages never outnumber libmosquitto's
  // message ids.
  options_.capacity = std::min(options_.capacity, kMostMessageIds);
  mosquitto_lib_init();
  // A null id lets libmosquitto choose one, true asks for a clean session, and `this` comes back
  // to the static callbacks as their user data.
  client_ = mosquitto_new(nullptr, true, this);
  // Without a client, Start reports the problem instead of starting the link.
  if (client_ == nullptr) return;
  mosquitto_connect_callback_set(client_, &MqttPublisher::OnConnect);
  mosquitto_disconnect_callback_set(client_, &MqttPublisher::OnDisconnect);
  mosquitto_publish_callback_set(client_, &MqttPublisher::OnPublish);
  if (!target_.user.empty()) mosquitto_username_pw_set(client_, target_.user.c_str(), target_.password.c_str());
  const std::string status = target_.Topic("status");
  // The broker publishes this retained "offline" itself when the link dies without a clean
  // disconnect.
  mosquitto_will_set(client_, status.c_str(), static_cast<int>(kOffline.size()), kOffline.data(), kQos, true);
  // Messages are handed over from the caller's thread while the link's
  // thread runs libmosquitto's loop.
  mosquitto_threaded_set(client_, true);
}

MqttPublisher::~MqttPublisher() {
  // Stop joins the link thread before the client it uses is destroyed.
  Stop();
  if (client_ != nullptr) mosquitto_destroy(client_);
  mosquitto_lib_cleanup();
}

bool MqttPublisher::Start() {
  if (client_ == nullptr) {
    start_problem_ = "no MQTT client could be made";
    return false;
  }
  // The link thread owns the connection from here on; Stop is the only way to end it.
  link_ = std::thread(&MqttPublisher::RunLink, this);
  started_ = true;
  return true;
}

// Connects, runs the link until it breaks, and connects again after a pause
// that doubles from the shortest to the longest delay, back to the shortest
// once the broker accepted a connection; until Stop.
void MqttPublisher::RunLink() {
  std::chrono::seconds delay = options_.shortest_reconnect_delay;
  // Only the first try passes host, port and keepalive; later tries use mosquitto_reconnect, which
  // reuses them.
  for (bool first = true; !StopRequested(); first = false) {
    const int connecting = first ? mosquitto_connect(client_, target_.host.c_str(), target_.port,
                                                     static_cast<int>(options_.keepalive.count()))
                                 : mosquitto_reconnect(client_);
    if (connecting == MOSQ_ERR_SUCCESS) {
      RunConnection();
    } else {
      ConnectionFailed(ConnectionProblemText(connecting));
    }
    // A connection the broker accepted resets the pause to the shortest delay, whether it then
    // lasted or not.
    if (std::exchange(accepted_, false)) delay = options_.shortest_reconnect_delay;
    std::unique_lock lock(mutex_);
    // Stop's notify ends the pause at once; otherwise the next try waits the whole delay.
    if (wake_.wait_for(lock, delay, [this] { return stopping_; })) return;
    // Example with a shortest delay of 1 s and a longest of 60 s: pauses of 1, 2, 4, 8, 16 and 32
    // s, then 60 s each.
    delay = std::min(2 * delay, options_.longest_reconnect_delay);
  }
}

// libmosquitto's loop on one connection, until it breaks or Stop ends it.
void MqttPublisher::RunConnection() {
  constexpr int kLoopMs = 100;
  constexpr int kLastLoops = 20;
  while (!StopRequested()) {
    // A failing loop means a broken link, and RunLink connects again.
    if (mosquitto_loop(client_, kLoopMs, 1) != MOSQ_ERR_SUCCESS) return;
    HandOverPendingOnceReady();
  }
  // After the disconnect, up to 20 loops of 100 ms let it go out; a failing loop ends them early.
  mosquitto_disconnect(client_);
  for (int loop = 0; loop < kLastLoops && mosquitto_loop(client_, kLoopMs, 1) == MOSQ_ERR_SUCCESS; ++loop) {
  }
}

// Once the broker has accepted the connection and libmosquitto has sent
// again what waited from before (both within the loop that read the
// broker's answer), what is pending follows.
void MqttPublisher::HandOverPendingOnceReady() {
  std::string said;
  {
    const std::lock_guard lock(mutex_);
    // Until Connected has seen the broker accept, nothing pending is handed over.
    if (!connected_) return;
    ready_ = true;
    said = HandOverPendingLocked();
  }
  // The notice is said after the lock is let go.
  if (!said.empty()) Say(said);
}

bool MqttPublisher::StopRequested() const {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

void MqttPublisher::ConnectionFailed(const std::string& problem) {
  bool say = false;
  {
    const std::lock_guard lock(mutex_);
    // Only the first failure since the link last worked is said; Connected clears link_said_ when
    // the broker accepts.
    say = !std::exchange(link_said_, true);
  }
  if (say) {
    Say("MQTT: cannot connect to " + target_.Describe() + " (" + problem +
        "): trying again, records and frames wait in memory");
  }
}

void MqttPublisher::PublishRecord(int record_number, const TelemetryRecord& record, const JsonAdditions& additions) {
  // Records and frames are never retained; only the status is.
  Publish(Kind::kRecord, target_.Topic("records"), RecordJson(record_number, record, additions), false);
}

void MqttPublisher::PublishFrame(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  Publish(Kind::kFrame, target_.Topic("frames"), FrameJson(ax25, received_ms), false);
}

// A record or frame waits in `pending_` until the link is ready, and goes
// to libmosquitto from then on, in the order published. libmosquitto sends
// it and, after a reconnection, sends again what the broker has not
// acknowledged, before anything handed over later. The lock is held across
// the hand-over, so that the acknowledgement, which may come before
// mosquitto_publish returns, finds the message counted.
void MqttPublisher::Publish(Kind kind, const std::string& topic, const std::string& payload, bool retain) {
  std::string said;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    // The status skips the queue and the capacity and goes to libmosquitto at once, even before
    // the link is ready.
    if (kind == Kind::kStatus) {
      said = HandOverLocked({kind, topic, payload}, retain);
    } else if (static_cast<std::size_t>(QueuedLocked()) >= options_.capacity) {
      ++CountsOfLocked(kind).dropped;
      if (!std::exchange(overflowing_, true)) {
        said = "MQTT: " + std::to_string(options_.capacity) + " messages wait for " + target_.Describe() +
               ", as many as are kept: new records and frames are dropped until it takes some";
      }
    } else {
      ++CountsOfLocked(kind).queued;
      pending_.push_back({kind, topic, payload});
      // Once the link is ready, the new message goes straight on after any earlier ones.
      if (ready_) said = HandOverPendingLocked();
    }
  }
  if (!said.empty()) Say(said);
}

// What went wrong, to be said; empty when the message is on its way.
std::string MqttPublisher::HandOverLocked(const Message& message, bool retain) {
  int message_id = 0;
  const int result = client_ == nullptr ? MOSQ_ERR_NOMEM
                                        : mosquitto_publish(client_, &message_id, message.topic.c_str(),
                                                            static_cast<int>(message.payload.size()),
                                                            message.payload.data(), kQos, retain);
  // MOSQ_ERR_NO_CONN is treated like success: the message is counted in flight and waits for its
  // acknowledgement.
  if (result == MOSQ_ERR_SUCCESS || result == MOSQ_ERR_NO_CONN) {
    in_flight_[message_id] = message.kind;
    return {};
  }
  // A failed record or frame moves from queued to dropped; a status message has no counts.
  if (message.kind != Kind::kStatus) {
    --CountsOfLocked(message.kind).queued;
    ++CountsOfLocked(message.kind).dropped;
  }
  return "MQTT: a message could not be published: " + std::string(mosquitto_strerror(result));
}

std::string MqttPublisher::HandOverPendingLocked() {
  std::string said;
  for (; !pending_.empty(); pending_.pop_front()) {
    // Every pending message is handed over even after one fails; only the last problem is said.
    if (std::string problem = HandOverLocked(pending_.front(), false); !problem.empty()) said = std::move(problem);
  }
  return said;
}

bool MqttPublisher::WaitForRoom(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  // True once fewer than capacity messages wait, false when `longest` passes first.
  return changed_.wait_for(lock, longest,
                           [this] { return static_cast<std::size_t>(QueuedLocked()) < options_.capacity; });
}

bool MqttPublisher::WaitUntilAcknowledged(std::chrono::milliseconds quiet) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const long acknowledged = acknowledgements_;
    // Waits while acknowledgements keep coming. Example with quiet 2 s: one acknowledgement a
    // second keeps it waiting, and 2 s without one while messages are queued returns false.
    changed_.wait_for(lock, quiet, [&] { return QueuedLocked() == 0 || acknowledgements_ != acknowledged; });
    if (QueuedLocked() == 0) return true;
    if (acknowledgements_ == acknowledged) return false;
  }
}

void MqttPublisher::Stop(std::chrono::milliseconds longest) {
  // Stop runs once; StopRequested makes later calls, the destructor's among them, do nothing.
  if (!started_ || StopRequested()) return;
  // The offline status goes out retained, so it replaces "online" for new subscribers.
  Publish(Kind::kStatus, target_.Topic("status"), std::string(kOffline), true);
  {
    std::unique_lock lock(mutex_);
    // Waits up to `longest` for the broker to acknowledge the status, and not at all once the link
    // is down.
    changed_.wait_for(lock, longest, [this] {
      return !connected_ || std::ranges::none_of(in_flight_, [](const auto& m) { return m.second == Kind::kStatus; });
    });
    // Set under the lock so the link thread sees it at its next check.
    stopping_ = true;
  }
  // wake_ ends RunLink's pause; RunConnection sees stopping_ after its current loop and
  // disconnects.
  wake_.notify_all();
  link_.join();
}

bool MqttPublisher::Connected() const {
  const std::lock_guard lock(mutex_);
  return connected_;
}

MqttPublisher::TopicCounts MqttPublisher::Records() const {
  const std::lock_guard lock(mutex_);
  return records_;
}

MqttPublisher::TopicCounts MqttPublisher::Frames() const {
  const std::lock_guard lock(mutex_);
  return frames_;
}

std::string MqttPublisher::StateText() const {
  const std::lock_guard lock(mutex_);
  std::string text = "published " + std::to_string(records_.published + frames_.published) + ", queued " +
                     std::to_string(QueuedLocked());
  if (const long dropped = records_.dropped + frames_.dropped; dropped > 0)
    text += ", dropped " + std::to_string(dropped);
  return text;
}

std::string MqttPublisher::LossText() const {
  const std::lock_guard lock(mutex_);
  std::string text;
  // Messages still counted as queued at this point were not acknowledged by the broker.
  if (QueuedLocked() > 0) {
    text = RecordsAndFramesText(records_.queued, frames_.queued) + " not acknowledged by " + target_.Describe();
  }
  if (records_.dropped + frames_.dropped > 0) {
    if (!text.empty()) text += "; ";
    text += RecordsAndFramesText(records_.dropped, frames_.dropped) + " dropped: the queue of " +
            std::to_string(options_.capacity) + " messages was full";
  }
  return text;
}

// libmosquitto calls these from its loop on the link thread, with the `this` given to
// mosquitto_new.
void MqttPublisher::OnConnect(mosquitto*, void* self, int result) {
  static_cast<MqttPublisher*>(self)->Connected(result);
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int result) {
  static_cast<MqttPublisher*>(self)->Disconnected(result);
}

void MqttPublisher::OnPublish(mosquitto*, void* self, int message_id) {
  static_cast<MqttPublisher*>(self)->Acknowledged(message_id);
}

// The broker's answer to a connection: "online" goes out first, retained,
// then libmosquitto sends again what waits.
void MqttPublisher::Connected(int result) {
  bool say = true;
  {
    const std::lock_guard lock(mutex_);
    // A result of 0 is the broker's acceptance; any other value is its refusal code.
    connected_ = result == 0;
    if (!connected_) say = !std::exchange(link_said_, true);
    // link_said_ is cleared so a later failure is said again, and accepted_ tells RunLink to
    // shorten the next pause.
    if (connected_) link_said_ = false;
    if (connected_) accepted_ = true;
  }
  changed_.notify_all();
  if (result != 0) {
    if (say) Say("MQTT: " + target_.Describe() + " refused the connection: " + mosquitto_connack_string(result));
    return;
  }
  // The online status is handed over within the callback, before HandOverPendingOnceReady releases
  // the pending records and frames.
  Publish(Kind::kStatus, target_.Topic("status"), std::string(kOnline), true);
  Say("MQTT: connected to " + target_.Describe());
}

void MqttPublisher::Disconnected(int result) {
  bool say = false;
  {
    const std::lock_guard lock(mutex_);
    // A lost link is said only when it was up and the disconnect was not asked for, which a result
    // of 0 means.
    say = connected_ && result != 0;
    connected_ = false;
    // ready_ falls with the link, so new messages pend until the broker accepts the next
    // connection.
    ready_ = false;
    if (say) link_said_ = true;
  }
  changed_.notify_all();
  if (say) {
    Say("MQTT: the link to " + target_.Describe() + " was lost (" + ConnectionProblemText(result) +
        "): reconnecting, records and frames wait in memory");
  }
}

void MqttPublisher::Acknowledged(int message_id) {
  std::string said;
  {
    const std::lock_guard lock(mutex_);
    const auto message = in_flight_.find(message_id);
    // An id that is not in in_flight_ is ignored.
    if (message == in_flight_.end()) return;
    if (message->second != Kind::kStatus) {
      TopicCounts& counts = CountsOfLocked(message->second);
      ++counts.published;
      --counts.queued;
    }
    in_flight_.erase(message);
    ++acknowledgements_;
    // The overflow notice ends at the first acknowledgement that leaves room below the capacity.
    if (overflowing_ && static_cast<std::size_t>(QueuedLocked()) < options_.capacity) {
      overflowing_ = false;
      said = "MQTT: " + target_.Describe() + " takes messages again; " +
             RecordsAndFramesText(records_.dropped, frames_.dropped) + " dropped so far";
    }
  }
  changed_.notify_all();
  if (!said.empty()) Say(said);
}

// Every kind but kRecord maps to frames_, so callers keep kStatus away from it.
MqttPublisher::TopicCounts& MqttPublisher::CountsOfLocked(Kind kind) {
  return kind == Kind::kRecord ? records_ : frames_;
}

void MqttPublisher::Say(const std::string& text) const {
  if (notice_) notice_(text);
}

// Publishes each record from the first due to the last, then marks them written; a record that
// changes is published again under the same number.
void LiveMqttRecords::PublishLatestRecord(const RecordStore& store) {
  const DueRecords::Range due = due_.Due(store.RecordCount());
  if (due.Empty()) return;
  for (int r = due.first; r <= due.last; ++r) publisher_.PublishRecord(r, store.RecordAt(r), additions_);
  due_.Written(due);
}

}  // namespace zk5
