/*
 * Computes and checks the limits of channels numbered beyond the channel table.
 * LimitedValuesBeyondTable gathers a record's values for those channels, with NaN where a value is
 * missing. The three-argument OutOfLimits compares them with LimitsTable::more and numbers each
 * one kChannelCount plus its index. AppendChannelName turns either kind of number back into a
 * name.
 */
#include "export/limits_beyond_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zk5 {

std::vector<double> LimitedValuesBeyondTable(const LimitsTable& limits, AnalysisChannels& channels,
                                             const TelemetryRecord& record) {
  // When no entry of `more` has any limit, the channels are not asked for their values at all.
  if (std::none_of(limits.more.begin(), limits.more.end(), [](const ChannelLimits& more) { return more.Any(); }))
    return {};
  std::vector<double> values;
  for (const std::optional<double>& value : channels.ValuesBeyondTable(record))
    values.push_back(value.value_or(std::numeric_limits<double>::quiet_NaN()));
  return values;
}

std::vector<ChannelLevel> OutOfLimits(const LimitsTable& limits, const TelemetryRecord& record,
                                      const std::vector<double>& more_values) {
  std::vector<ChannelLevel> out = OutOfLimits(limits, record);
  // Only indices that both vectors have are checked.
  const std::size_t more = std::min(more_values.size(), limits.more.size());
  for (std::size_t i = 0; i < more; ++i) {
    // NaN marks a record without the value, and it counts as within.
    if (std::isnan(more_values[i])) continue;
    const LimitLevel level = limits.more[i].LevelOf(more_values[i]);
    if (level != LimitLevel::kWithin) out.push_back({kChannelCount + static_cast<int>(i), level});
  }
  return out;
}

void AppendChannelName(int channel, const AnalysisChannels* beyond_table, std::string& out) {
  if (channel < kChannelCount) {
    out += ChannelTable[static_cast<std::size_t>(channel)].name;
  } else {
    out += beyond_table->Name(channel);
  }
}

}  // namespace zk5
