// The live-state box's text, from the link's state and the forwarding's counts.

#include "ui/live_state.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

// The link state alone gives its word, with the retry delay in seconds for kRetrying; forwarding
// counts, when present, follow after "; ", even when both counts are 0.
TEST(LiveStateText, SaysTheLinkAndTheForwardingCounts) {
  using Kind = LinkState::Kind;
  const struct {
    LinkState link;
    std::optional<ForwardingCounts> forwarding;
    const char* text;
  } cases[] = {
      {{Kind::kConnecting}, std::nullopt, "connecting"},
      {{Kind::kConnected}, std::nullopt, "connected"},
      {{Kind::kRetrying, 16}, std::nullopt, "retrying in 16 s"},
      {{Kind::kDisconnected}, std::nullopt, "disconnected"},
      {{Kind::kConnected}, ForwardingCounts{0, 0}, "connected; forwarded 0, queued 0"},
      {{Kind::kRetrying, 1}, ForwardingCounts{186, 24}, "retrying in 1 s; forwarded 186, queued 24"},
  };
  // The expected text is streamed into the failure message to name the failing case.
  for (const auto& c : cases) EXPECT_EQ(LiveStateText(c.link, c.forwarding), c.text) << c.text;
}

// The publisher's text is appended verbatim, after the forwarding counts, or directly after the
// link state when there are no counts.
TEST(LiveStateText, SaysThePublishersStateAfterTheForwarding) {
  EXPECT_EQ(LiveStateText({LinkState::Kind::kConnected}, ForwardingCounts{3, 1}, "published 40, queued 2"),
            "connected; forwarded 3, queued 1; published 40, queued 2");
  EXPECT_EQ(LiveStateText({LinkState::Kind::kConnected}, std::nullopt, "published 0, queued 5, dropped 3"),
            "connected; published 0, queued 5, dropped 3");
}

}  // namespace
}  // namespace zk5
