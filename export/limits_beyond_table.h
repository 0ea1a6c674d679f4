#pragma once

// The limits of a run over the channels limits.ini may name beyond the
// channel table: the solar-cell figures and the derived channels, numbered
// as core/analysis_channels.h numbers them (LimitsTable::more in that order).
// A record without such a value is within and does not count toward an alarm.

#include <string>
#include <vector>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"

namespace zk5 {

// The record's values of the channels beyond the table, NaN where it has
// none, as ChannelAlarms::Observe takes them; empty when the limits name none
// of those channels, so that a run without such lines computes nothing more.
std::vector<double> LimitedValuesBeyondTable(const LimitsTable& limits, AnalysisChannels& channels,
                                             const TelemetryRecord& record);

// The record's channels out of limits in channel order: the table's, then
// those beyond it whose `more_values` (LimitedValuesBeyondTable) are out.
std::vector<ChannelLevel> OutOfLimits(const LimitsTable& limits, const TelemetryRecord& record,
                                      const std::vector<double>& more_values);

// Appends the name of any channel number: the channel table's, else
// `beyond_table`'s (which must then be given).
void AppendChannelName(int channel, const AnalysisChannels* beyond_table, std::string& out);

}  // namespace zk5
