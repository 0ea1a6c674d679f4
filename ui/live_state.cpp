/*
 * Builds the live-state box's short text from the link's state in words, then the forwarding
 * counts if given, then the publisher's text if not empty, joined by "; ".
 */
#include "ui/live_state.h"

namespace zk5 {
namespace {

std::string LinkText(const LinkState& link) {
  switch (link.kind) {
    case LinkState::Kind::kConnecting:
      return "connecting";
    case LinkState::Kind::kConnected:
      return "connected";
    case LinkState::Kind::kRetrying:
      return "retrying in " + std::to_string(link.retry_in_s) + " s";
    case LinkState::Kind::kDisconnected:
      break;
  }
  // kDisconnected, and any kind no case matches, ends here.
  return "disconnected";
}

}  // namespace

std::string LiveStateText(const LinkState& link, const std::optional<ForwardingCounts>& forwarding,
                          const std::string& publishing) {
  std::string text = LinkText(link);
  if (forwarding) {
    // For example, a connected link that has forwarded 12 frames with 3 queued gives "connected;
    // forwarded 12, queued 3".
    text += "; forwarded " + std::to_string(forwarding->forwarded) + ", queued " + std::to_string(forwarding->queued);
  }
  if (!publishing.empty()) text += "; " + publishing;
  return text;
}

}  // namespace zk5
