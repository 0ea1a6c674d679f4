#pragma once

// The channel reference (docs/channels.md), written from the decoder's own
// tables: each channel's number, name, unit, frame positions, raw field,
// calibration as computed, and the tab that shows it.

#include <string>

namespace zk5 {

std::string ChannelReference();

}  // namespace zk5
