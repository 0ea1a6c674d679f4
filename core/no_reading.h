#pragma once

// Whether a channel's value stands for "no reading": the 0 a channel whose
// raw field of 0 means no reading (Calibration::zero_is_no_reading, the TFSC
// temperatures) is given. No other raw field of such a channel calibrates to
// exactly 0, so the value alone tells.

#include "core/channel_table.h"

namespace zk5 {

constexpr bool IsNoReading(int channel, double value) {
  return ChannelTable[static_cast<std::size_t>(channel)].calibration.zero_is_no_reading && value == 0;
}

}  // namespace zk5
