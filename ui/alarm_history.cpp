/*
 * Builds the alarm log by walking records in order. DecideRecords advances first_undecided_ one
 * record at a time. DecideRecord fills readings_ through ReadRecord and hands each watched
 * channel's level to the AlarmTracker, which reports only changes. Each change becomes an entry,
 * counted as unacknowledged both in total and by the level it went to. StartOver must run before
 * any record is decided, as the constructors ensure, so names, watched channels, readings and
 * tracker match the current channels and limits.
 */
#include "ui/alarm_history.h"

#include <algorithm>

#include "core/channel_table.h"
#include "core/no_reading.h"
#include "export/number_format.h"

namespace zk5 {
namespace {

std::vector<int> PersistOfEveryChannel(const LimitsTable& limits, int channel_count) {
  std::vector<int> persist;
  for (int c = 0; c < channel_count; ++c) persist.push_back(limits.Of(c).persist);
  return persist;
}

// The level's enum value indexes unacknowledged_by_level_.
std::size_t LevelIndex(LimitLevel level) { return static_cast<std::size_t>(level); }

}  // namespace

void AlarmHistory::StartOver() {
  names_.clear();
  watched_.clear();
  for (int c = 0; c < channels_.Count(); ++c) {
    names_.push_back(channels_.Name(c));
    if (limits_.Of(c).Any()) watched_.push_back(c);
  }
  tracker_ = AlarmTracker(PersistOfEveryChannel(limits_, channels_.Count()));
  // One reading per channel number, so any watched channel can index it directly.
  readings_.assign(names_.size(), {});
  entries_.clear();
  first_undecided_ = 1;
  unacknowledged_count_ = 0;
  unacknowledged_by_level_ = {};
}

int AlarmHistory::DecideRecords(const RecordStore& store, int last, int most) {
  // With 10 records decided, last 25 and most 8, count is min(15, 8) = 8, deciding records 11 to
  // 18. When last is at or below those decided, count is 0.
  const int count = std::clamp(last - DecidedRecords(), 0, most);
  for (int i = 0; i < count; ++i, ++first_undecided_) DecideRecord(store, first_undecided_);
  return count;
}

// The value and level of each watched channel in the record. The figures
// and derived channels are worked out from the whole record, and only when
// one of them is watched.
void AlarmHistory::ReadRecord(const RecordStore& store, int record) {
  std::vector<std::optional<double>> beyond_table;
  for (const int c : watched_) {
    std::optional<double> value;
    if (c < kChannelCount) {
      const double table_value = store.ValueAt(record, c);
      // A no-reading value leaves value empty, so the channel gets no level.
      if (!IsNoReading(c, table_value)) value = table_value;
    } else {
      // The figures and derived values are worked out at most once per record, the first time a
      // watched channel beyond the table needs them. They are indexed from kChannelCount.
      if (beyond_table.empty()) beyond_table = channels_.ValuesBeyondTable(store.RecordAt(record));
      value = beyond_table[static_cast<std::size_t>(c - kChannelCount)];
    }
    readings_[static_cast<std::size_t>(c)] = {
        value.value_or(0), value ? std::optional<LimitLevel>(limits_.LevelOf(c, *value)) : std::nullopt};
  }
}

void AlarmHistory::DecideRecord(const RecordStore& store, int record) {
  if (watched_.empty()) return;
  ReadRecord(store, record);
  for (const int c : watched_) {
    const Reading& reading = readings_[static_cast<std::size_t>(c)];
    // A channel without a reading is observed with no level.
    const std::optional<AlarmChange> change = tracker_.Observe(c, reading.level);
    if (!change) continue;
    entries_.push_back({record, store.ReceivedMsAt(record), c, change->from, change->to, reading.value});
    ++unacknowledged_count_;
    ++unacknowledged_by_level_[LevelIndex(change->to)];
  }
}

std::string AlarmHistory::ValueText(const AlarmEntry& entry, std::string_view decimal_separator) const {
  if (entry.channel < kChannelCount) return FormatPanelValue(entry.channel, entry.value, decimal_separator);
  return FormatFixed2(entry.value, decimal_separator);
}

std::optional<LimitLevel> AlarmHistory::WorstUnacknowledged() const {
  // Checked from the highest level down, so the first level with a nonzero count is the worst.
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
  // An entry already acknowledged is skipped, so the counts never drop twice for one change.
  if (entry.acknowledged) return;
  entry.acknowledged = true;
  --unacknowledged_count_;
  --unacknowledged_by_level_[LevelIndex(entry.to)];
}

}  // namespace zk5
