#include "ui/alarm_history.h"

#include <algorithm>

#include "core/channel_table.h"
#include "core/no_reading.h"
#include "export/number_format.h"

namespace zk5 {
namespace {

std::vector<int> PersistOfEveryChannel(const LimitsTable& limits) {
  std::vector<int> persist;
  for (const ChannelLimits& channel : limits.channels) persist.push_back(channel.persist);
  return persist;
}

std::size_t LevelIndex(LimitLevel level) { return static_cast<std::size_t>(level); }

}  // namespace

void AlarmHistory::StartOver() {
  names_.clear();
  for (const Channel& channel : ChannelTable) names_.emplace_back(channel.name);
  watched_.clear();
  for (int c = 0; c < kChannelCount; ++c) {
    if (limits_.channels[static_cast<std::size_t>(c)].Any()) watched_.push_back(c);
  }
  tracker_ = AlarmTracker(PersistOfEveryChannel(limits_));
  readings_.assign(names_.size(), {});
  entries_.clear();
  first_undecided_ = 1;
  unacknowledged_count_ = 0;
  unacknowledged_by_level_ = {};
}

int AlarmHistory::DecideRecords(const RecordStore& store, int last, int most) {
  const int count = std::clamp(last - DecidedRecords(), 0, most);
  for (int i = 0; i < count; ++i, ++first_undecided_) DecideRecord(store, first_undecided_);
  return count;
}

// The value and level of each watched channel in the record.
void AlarmHistory::ReadRecord(const RecordStore& store, int record) {
  for (const int c : watched_) {
    const double value = store.ValueAt(record, c);
    readings_[static_cast<std::size_t>(c)] = {
        value, IsNoReading(c, value) ? std::nullopt : std::optional<LimitLevel>(limits_.LevelOf(c, value))};
  }
}

void AlarmHistory::DecideRecord(const RecordStore& store, int record) {
  if (watched_.empty()) return;
  ReadRecord(store, record);
  for (const int c : watched_) {
    const Reading& reading = readings_[static_cast<std::size_t>(c)];
    const std::optional<AlarmChange> change = tracker_.Observe(c, reading.level);
    if (!change) continue;
    entries_.push_back({record, store.ReceivedMsAt(record), c, change->from, change->to, reading.value});
    ++unacknowledged_count_;
    ++unacknowledged_by_level_[LevelIndex(change->to)];
  }
}

std::string AlarmHistory::ValueText(const AlarmEntry& entry, std::string_view decimal_separator) const {
  return FormatPanelValue(entry.channel, entry.value, decimal_separator);
}

std::optional<LimitLevel> AlarmHistory::WorstUnacknowledged() const {
  for (const LimitLevel level : {LimitLevel::kRed, LimitLevel::kYellow, LimitLevel::kWithin}) {
    if (unacknowledged_by_level_[LevelIndex(level)] > 0) return level;
  }
  return std::nullopt;
}

void AlarmHistory::AcknowledgeAll() {
  for (AlarmEntry& entry : entries_) entry.acknowledged = true;
  unacknowledged_count_ = 0;
  unacknowledged_by_level_ = {};
}

void AlarmHistory::Acknowledge(std::size_t index) {
  AlarmEntry& entry = entries_[index];
  if (entry.acknowledged) return;
  entry.acknowledged = true;
  --unacknowledged_count_;
  --unacknowledged_by_level_[LevelIndex(entry.to)];
}

}  // namespace zk5
