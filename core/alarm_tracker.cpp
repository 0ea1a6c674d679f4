/*
 * Turns each record's values into limit levels and feeds them to a per-channel tracker that
 * changes an alarm only after a run of equal levels. Each tracked channel holds its alarm, the
 * candidate level of the current run away from it, and the run's length. ChannelAlarms numbers
 * channels as the table's channels followed by LimitsTable::more, and PersistOfEveryChannel builds
 * the persist list in that same order.
 */
#include "core/alarm_tracker.h"

#include <algorithm>
#include <cmath>

#include "core/no_reading.h"

namespace zk5 {
namespace {

// The order here must match the channel numbers ChannelAlarms::Observe passes: table channels
// first, then the more entries.
std::vector<int> PersistOfEveryChannel(const LimitsTable& limits) {
  std::vector<int> persist;
  persist.reserve(limits.channels.size() + limits.more.size());
  for (const ChannelLimits& channel : limits.channels) persist.push_back(channel.persist);
  for (const ChannelLimits& channel : limits.more) persist.push_back(channel.persist);
  return persist;
}

}  // namespace

AlarmTracker::AlarmTracker(std::vector<int> persist) {
  channels_.reserve(persist.size());
  for (const int records : persist) channels_.push_back({records});
}

std::optional<AlarmChange> AlarmTracker::Observe(int channel, std::optional<LimitLevel> level) {
  Channel& tracked = channels_[static_cast<std::size_t>(channel)];
  // A missing reading leaves both the candidate and the run untouched, so a run continues across
  // it.
  if (!level) return std::nullopt;
  if (*level == tracked.alarm) {
    tracked.run = 0;
    return std::nullopt;
  }
  // For example, with persist 3 and the alarm within, the levels yellow, yellow, red, red, red
  // give runs 1, 2, 1, 2, 3, and the alarm turns red on the fifth.
  tracked.run = *level == tracked.candidate ? tracked.run + 1 : 1;
  tracked.candidate = *level;
  if (tracked.run < tracked.persist) return std::nullopt;
  const AlarmChange change{channel, tracked.alarm, *level};
  tracked.alarm = *level;
  tracked.run = 0;
  return change;
}

ChannelAlarms::ChannelAlarms(const LimitsTable& limits) : limits_(limits), tracker_(PersistOfEveryChannel(limits)) {}

std::vector<AlarmChange> ChannelAlarms::Observe(const TelemetryRecord& record, const std::vector<double>& more_values) {
  std::vector<AlarmChange> changes;
  const auto observe = [&](int channel, bool has_value, double value) {
    const std::optional<LimitLevel> level =
        has_value ? std::optional<LimitLevel>(limits_.LevelOf(channel, value)) : std::nullopt;
    if (const std::optional<AlarmChange> change = tracker_.Observe(channel, level)) changes.push_back(*change);
  };
  for (int c = 0; c < kChannelCount; ++c) {
    const double value = record.values[static_cast<std::size_t>(c)];
    observe(c, !IsNoReading(c, value), value);
  }
  // Only as many extra values as both the caller and the limits have are observed; the remaining
  // channels' alarms stay unchanged.
  const std::size_t more = std::min(more_values.size(), limits_.more.size());
  for (std::size_t i = 0; i < more; ++i)
    observe(kChannelCount + static_cast<int>(i), !std::isnan(more_values[i]), more_values[i]);
  return changes;
}

}  // namespace zk5
