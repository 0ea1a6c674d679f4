#include "core/alarm_tracker.h"

#include "core/no_reading.h"

namespace zk5 {
namespace {

std::vector<int> PersistOfEveryChannel(const LimitsTable& limits) {
  std::vector<int> persist;
  persist.reserve(limits.channels.size());
  for (const ChannelLimits& channel : limits.channels) persist.push_back(channel.persist);
  return persist;
}

}  // namespace

AlarmTracker::AlarmTracker(std::vector<int> persist) {
  channels_.reserve(persist.size());
  for (const int records : persist) channels_.push_back({records});
}

std::optional<AlarmChange> AlarmTracker::Observe(int channel, std::optional<LimitLevel> level) {
  Channel& tracked = channels_[static_cast<std::size_t>(channel)];
  if (!level) return std::nullopt;
  if (*level == tracked.alarm) {
    tracked.run = 0;
    return std::nullopt;
  }
  tracked.run = *level == tracked.candidate ? tracked.run + 1 : 1;
  tracked.candidate = *level;
  if (tracked.run < tracked.persist) return std::nullopt;
  const AlarmChange change{channel, tracked.alarm, *level};
  tracked.alarm = *level;
  tracked.run = 0;
  return change;
}

ChannelAlarms::ChannelAlarms(const LimitsTable& limits) : limits_(limits), tracker_(PersistOfEveryChannel(limits)) {}

std::vector<AlarmChange> ChannelAlarms::Observe(const TelemetryRecord& record) {
  std::vector<AlarmChange> changes;
  for (int c = 0; c < kChannelCount; ++c) {
    const double value = record.values[static_cast<std::size_t>(c)];
    const std::optional<LimitLevel> level =
        IsNoReading(c, value) ? std::nullopt : std::optional<LimitLevel>(limits_.LevelOf(c, value));
    if (const std::optional<AlarmChange> change = tracker_.Observe(c, level)) changes.push_back(*change);
  }
  return changes;
}

}  // namespace zk5
