#pragma once

// Yellow and red limits of channels, as limits.ini beside conf.ini sets them:
// one channel a line, its name (as in the channel table, letter case aside),
// "=", and bounds separated by commas, each a word and a number:
//
//   # power
//   bus sys voltage = red_low 3.0, yellow_low 3.3, yellow_high 4.3, red_high 4.5
//   OBC temp = yellow_high 45, red_high 60, persist 3
//
// Every bound is optional. A value below red_low or above red_high is red,
// else one below yellow_low or above yellow_high is yellow; a value on a
// bound is within it. Empty lines and lines starting with "#" are skipped. A
// line that names no channel, has an unknown word, a number that is not
// one, a bound given twice, no bound, or bounds out of order (red_low <=
// yellow_low <= yellow_high <= red_high, where given) is reported and left
// out. A later line for the same channel replaces the earlier one.
//
// "persist N" (a whole number from 1, 1 when not given) is how many records
// in a row a value must stay at a level before the channel's alarm takes it
// (core/alarm_tracker.h); it is no bound, and a line needs a bound besides.
//
// Where the reader is given the names of channels beyond the channel table
// (the window's solar-cell figures and derived channels, numbered from
// kChannelCount on as core/analysis_channels.h numbers them), a line may name
// one of those as well:
//
//   ZpXp Pmax = yellow_low 200

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_table.h"
#include "core/telemetry_record.h"

namespace zk5 {

enum class LimitLevel { kWithin, kYellow, kRed };

struct ChannelLimits {
  std::optional<double> red_low;
  std::optional<double> yellow_low;
  std::optional<double> yellow_high;
  std::optional<double> red_high;
  int persist = 1;  // records in a row at a level before the alarm takes it

  bool Any() const { return red_low || yellow_low || yellow_high || red_high; }
  LimitLevel LevelOf(double value) const;
};

struct LimitsLine {
  int channel = 0;
  ChannelLimits limits;
};

// A line's channel and limits, nullopt for a line to skip (empty, comment),
// or the reason the line is malformed.
struct LimitsLineResult {
  std::optional<LimitsLine> line;
  std::string problem;  // empty unless malformed
};
// `more_names` are the names of the channels from kChannelCount on.
LimitsLineResult ParseLimitsLine(std::string_view line, const std::vector<std::string>& more_names = {});

struct LimitsTable {
  std::array<ChannelLimits, kChannelCount> channels{};
  // The limits of the channels from kChannelCount on, in their order; as
  // many as names were given, none when none were.
  std::vector<ChannelLimits> more;
  // "line 3: ..." for each malformed line, in file order.
  std::vector<std::string> problems;

  bool Any() const;
  // The limits of any channel number; none set for a number beyond those given.
  const ChannelLimits& Of(int channel) const;
  LimitLevel LevelOf(int channel, double value) const { return Of(channel).LevelOf(value); }
};

LimitsTable ParseLimitsText(std::string_view text, const std::vector<std::string>& more_names = {});

struct ChannelLevel {
  int channel = 0;
  LimitLevel level = LimitLevel::kWithin;
};
// The record's channels out of limits, in channel order.
std::vector<ChannelLevel> OutOfLimits(const LimitsTable& limits, const TelemetryRecord& record);

// "red", "yellow" or "within".
std::string_view LevelName(LimitLevel level);

// The table of the file at `path`; nullopt when there is no such file.
std::optional<LimitsTable> ReadLimitsFile(const std::string& path, const std::vector<std::string>& more_names = {});

}  // namespace zk5
