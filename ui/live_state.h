#pragma once

// What the live-state box of the bottom row says during a live run: the
// link's state and, when the run forwards or publishes, how that goes. Plain
// C++, worked out from the link's and the forwarder's current state each
// time either changes.

#include <cstddef>
#include <optional>
#include <string>

namespace zk5 {

struct LinkState {
  enum class Kind { kConnecting, kConnected, kRetrying, kDisconnected };
  Kind kind = Kind::kDisconnected;
  int retry_in_s = 0;  // the pause before the next try, while retrying
};

struct ForwardingCounts {
  long forwarded = 0;
  std::size_t queued = 0;
};

// "connecting", "connected", "retrying in 4 s" or "disconnected", followed
// by "; forwarded 12, queued 3" while the run forwards, and by the MQTT
// publisher's state ("; published 40, queued 2", MqttPublisher::StateText)
// while it publishes.
std::string LiveStateText(const LinkState& link, const std::optional<ForwardingCounts>& forwarding,
                          const std::string& publishing = {});

}  // namespace zk5
