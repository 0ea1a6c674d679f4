#pragma once

// Alarms: a channel's alarm level (within, yellow, red) follows the level of
// its values record by record, but changes only once the values have stayed
// at the new level for `persist` records in a row. A level that flickers
// never stays long enough, and the alarm keeps the level it had. A record
// without a reading of the channel neither counts toward a change nor breaks
// a run of records at one level.
//
// The tracker knows its channels by their place in the caller's list (the
// 74 channels of the channel table, or any other named values the caller
// gives a level per record).

#include <array>
#include <optional>
#include <vector>

#include "core/channel_limits.h"
#include "core/telemetry_record.h"

namespace zk5 {

struct AlarmChange {
  int channel = 0;  // the place in the tracker's list
  LimitLevel from = LimitLevel::kWithin;
  LimitLevel to = LimitLevel::kWithin;
};

class AlarmTracker {
 public:
  // One channel per entry of `persist` (each at least 1), every alarm within.
  explicit AlarmTracker(std::vector<int> persist);

  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  LimitLevel AlarmLevel(int channel) const { return channels_[static_cast<std::size_t>(channel)].alarm; }

  // The channel's level in the next record, nullopt where it has no reading;
  // the change of its alarm this makes, if it makes one.
  std::optional<AlarmChange> Observe(int channel, std::optional<LimitLevel> level);

 private:
  struct Channel {
    int persist = 1;
    LimitLevel alarm = LimitLevel::kWithin;
    LimitLevel candidate = LimitLevel::kWithin;  // the level of the latest run away from `alarm`
    int run = 0;                                 // its records so far
  };
  std::vector<Channel> channels_;
};

// The alarms of the channel table's 74 channels under limits.ini's limits,
// and of the channels beyond them the table has limits for (LimitsTable::more:
// solar-cell figures, derived channels), each with the persist of its line
// (1 for a channel without one).
class ChannelAlarms {
 public:
  explicit ChannelAlarms(const LimitsTable& limits);

  // The changes the record makes, in channel order; `channel` is the
  // channel's number. `more_values` are the record's values of the channels
  // from kChannelCount on (NaN where it has none), as many as the limits
  // have; without them those channels' alarms stay as they are.
  std::vector<AlarmChange> Observe(const TelemetryRecord& record, const std::vector<double>& more_values = {});

 private:
  const LimitsTable& limits_;
  AlarmTracker tracker_;
};

}  // namespace zk5
