#pragma once

// The housekeeping frame: which of its bytes a record keeps, and how its
// channels 0 to 69 are computed from them.

#include <array>

#include "core/channel_table.h"
#include "core/frame_bytes.h"
#include "core/housekeeping_layout.h"
#include "core/kept_bytes.h"

namespace zk5 {

// A record keeps positions 17-22 and 43-122 of its housekeeping frame;
// positions 23-42 feed no channel.
inline constexpr int kKeptHousekeepingBytes = 86;

void KeepHousekeepingBytes(const FrameBytes& frame, KeptBytesOut kept);

// Channels 0 to 69 in engineering units, into values[0..69].
void WriteHousekeepingValues(KeptBytes kept, std::array<double, kChannelCount>& values);

// One of channels 0 to 69: the same double WriteHousekeepingValues gives it.
double HousekeepingValue(KeptBytes kept, int channel);

// The channel's values of `count` records that follow one another from
// `first` on, into out[0..count-1].
void WriteHousekeepingColumn(int channel, KeptBytes first, int count, double* out);

}  // namespace zk5
