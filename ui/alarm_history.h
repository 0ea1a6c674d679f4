#pragma once

// The window's alarm log: the changes of the channels' alarms
// (core/alarm_tracker.h) over the records of a load or a live run, in record
// order, each acknowledged or not. The records are decided in order, each
// once, when they are complete: after a load all of them, in a live run
// each once the next record has begun, and the last at the run's end.
//
// The log knows its channels by number and name, numbered as
// core/analysis_channels.h numbers them: the channel table's, then the
// solar-cell figures and the derived channels, each watched where limits.ini
// gives it limits.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/alarm_tracker.h"
#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/reception_time.h"
#include "core/record_store.h"

namespace zk5 {

struct AlarmEntry {
  int record = 0;
  std::int64_t received_ms = kUnknownTime;
  int channel = 0;
  LimitLevel from = LimitLevel::kWithin;
  LimitLevel to = LimitLevel::kWithin;
  double value = 0;  // the channel's value in the record that made the change
  bool acknowledged = false;
};

class AlarmHistory {
 public:
  // An empty log under `limits` over `channels`, which must outlive it.
  AlarmHistory(const LimitsTable& limits, AnalysisChannels& channels) : limits_(limits), channels_(channels) {
    StartOver();
  }
  // The same over the channel table and the solar-cell figures.
  explicit AlarmHistory(const LimitsTable& limits) : AlarmHistory(limits, figures_and_table_) {}

  // Empties the log and takes the limits as they are now: no record decided
  // yet, every alarm within.
  void StartOver();

  // Decides the records after those decided so far, up to `last`, at most
  // `most` of them; returns how many it decided.
  int DecideRecords(const RecordStore& store, int last, int most);
  // The records decided so far are 1 to this.
  int DecidedRecords() const { return first_undecided_ - 1; }

  // Oldest first.
  const std::vector<AlarmEntry>& Entries() const { return entries_; }
  const std::string& ChannelName(int channel) const { return names_[static_cast<std::size_t>(channel)]; }
  // The channel's value as the value panel writes it.
  std::string ValueText(const AlarmEntry& entry, std::string_view decimal_separator) const;

  int UnacknowledgedCount() const { return unacknowledged_count_; }
  // The highest level an unacknowledged change went to; nullopt when every
  // change is acknowledged.
  std::optional<LimitLevel> WorstUnacknowledged() const;
  void AcknowledgeAll();
  // `index` into Entries().
  void Acknowledge(std::size_t index);

 private:
  struct Reading {
    double value = 0;
    std::optional<LimitLevel> level;  // none where the channel has no reading
  };
  void ReadRecord(const RecordStore& store, int record);
  void DecideRecord(const RecordStore& store, int record);

  const LimitsTable& limits_;
  AnalysisChannels figures_and_table_;  // the channels of a log that is given none
  AnalysisChannels& channels_;
  std::vector<std::string> names_;  // by channel number
  std::vector<int> watched_;        // the channels with limits; the others never leave within
  AlarmTracker tracker_{std::vector<int>()};
  std::vector<Reading> readings_;  // of the record being decided, by channel number
  std::vector<AlarmEntry> entries_;
  int first_undecided_ = 1;
  int unacknowledged_count_ = 0;
  std::array<int, 3> unacknowledged_by_level_{};  // by the level the change went to
};

}  // namespace zk5
