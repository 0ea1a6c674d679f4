/*
 * Parses limits.ini text into per-channel limits and classifies values against them. Each line has
 * the form "name = word number, ...", where a word is a bound or persist. Names resolve to table
 * channels first, then to more_names, which are numbered from kChannelCount. Problems are
 * collected with their line number rather than stopping the parse, and a line that fails sets
 * nothing.
 */
#include "core/channel_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/quoted_text.h"
#include "core/user_lines.h"

namespace zk5 {
namespace {

// The bound words, each with the member it sets.
constexpr std::array<std::pair<std::string_view, std::optional<double> ChannelLimits::*>, 4> kBounds{{
    {"red_low", &ChannelLimits::red_low},
    {"yellow_low", &ChannelLimits::yellow_low},
    {"yellow_high", &ChannelLimits::yellow_high},
    {"red_high", &ChannelLimits::red_high},
}};

// from_chars rejects a leading '+', so it is dropped here first. The whole text must parse and be
// finite: "+2.5" gives 2.5, while "2.5V" gives nullopt.
std::optional<double> NumberOf(std::string_view text) {
  double value = 0;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

constexpr std::string_view kPersistWord = "persist";

// Sets "persist N" once; the problem, or empty.
std::string SetPersist(std::string_view number, bool& given, ChannelLimits& limits) {
  if (given) return std::string(kPersistWord) + " is given twice";
  int records = 0;
  // Integer parsing stops at a '.', so "2.5" leaves the end short and is rejected, as is any value
  // below 1.
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), records);
  if (error != std::errc() || end != number.data() + number.size() || records < 1)
    return std::string(kPersistWord) + " needs a whole number from 1, not " + QuotedText(number);
  limits.persist = records;
  given = true;
  return {};
}

// Sets one "word number" bound, or the persist; the problem, or empty.
std::string SetBound(std::string_view bound, bool& persist_given, ChannelLimits& limits) {
  bound = Trimmed(bound);
  const std::size_t blank = bound.find_first_of(" \t");
  // The word ends at the first blank or tab; the rest, trimmed, is the number.
  if (blank == std::string_view::npos) return QuotedText(bound) + " is not a word and a number";
  const std::string_view word = bound.substr(0, blank);
  if (SameNameIgnoringCase(word, kPersistWord)) return SetPersist(Trimmed(bound.substr(blank)), persist_given, limits);
  const auto known = std::find_if(kBounds.begin(), kBounds.end(),
                                  [word](const auto& entry) { return SameNameIgnoringCase(entry.first, word); });
  if (known == kBounds.end()) return "unknown bound " + QuotedText(word);
  const std::optional<double> value = NumberOf(Trimmed(bound.substr(blank)));
  if (!value) return QuotedText(Trimmed(bound.substr(blank))) + " is not a number";
  // A pointer to member selects which of the four bounds this word sets.
  std::optional<double>& slot = limits.*(known->second);
  // Giving the same bound twice on one line is an error, not an override.
  if (slot) return std::string(known->first) + " is given twice";
  slot = value;
  return {};
}

// The bounds given, in the order red_low, yellow_low, yellow_high, red_high.
bool InOrder(const ChannelLimits& limits) {
  // Bounds that were not given are skipped, and is_sorted allows equal values. For example,
  // red_low 10 with yellow_low 5 is out of order.
  std::vector<double> given;
  for (const auto& entry : kBounds) {
    if (limits.*(entry.second)) given.push_back(*(limits.*(entry.second)));
  }
  return std::is_sorted(given.begin(), given.end());
}

LimitsLineResult Malformed(std::string problem) { return {std::nullopt, std::move(problem)}; }

std::optional<int> NumberNamed(std::string_view name, const std::vector<std::string>& more_names) {
  if (const std::optional<int> channel = ChannelNamed(name)) return channel;
  const auto more = std::find_if(more_names.begin(), more_names.end(),
                                 [name](const std::string& known) { return SameNameIgnoringCase(known, name); });
  if (more == more_names.end()) return std::nullopt;
  return kChannelCount + static_cast<int>(more - more_names.begin());
}

}  // namespace

LimitLevel ChannelLimits::LevelOf(double value) const {
  // Red is checked first, so a value beyond both red and yellow counts as red. The comparisons are
  // strict, so a value equal to a bound stays inside it.
  if ((red_low && value < *red_low) || (red_high && value > *red_high)) return LimitLevel::kRed;
  if ((yellow_low && value < *yellow_low) || (yellow_high && value > *yellow_high)) return LimitLevel::kYellow;
  return LimitLevel::kWithin;
}

LimitsLineResult ParseLimitsLine(std::string_view line, const std::vector<std::string>& more_names) {
  line = Trimmed(line);
  // Blank and comment lines give neither limits nor a problem.
  if (line.empty() || line.front() == '#') return {};
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return Malformed("no \"=\"");
  const std::string_view name = Trimmed(line.substr(0, equals));
  const std::optional<int> channel = NumberNamed(name, more_names);
  if (!channel) return Malformed("no channel is named " + QuotedText(name));
  ChannelLimits limits;
  bool persist_given = false;
  std::string_view bounds = line.substr(equals + 1);
  // A trailing comma leaves only blanks and ends the loop, but an empty piece between two commas
  // reaches SetBound and fails as not a word and a number.
  while (!Trimmed(bounds).empty()) {
    const std::size_t comma = bounds.find(',');
    std::string problem = SetBound(bounds.substr(0, comma), persist_given, limits);
    if (!problem.empty()) return Malformed(std::move(problem));
    bounds = comma == std::string_view::npos ? std::string_view() : bounds.substr(comma + 1);
  }
  if (!limits.Any()) return Malformed("no bound");
  if (!InOrder(limits)) return Malformed("bounds out of order");
  return {LimitsLine{*channel, limits}, {}};
}

bool LimitsTable::Any() const {
  const auto any = [](const ChannelLimits& limits) { return limits.Any(); };
  return std::any_of(channels.begin(), channels.end(), any) || std::any_of(more.begin(), more.end(), any);
}

const ChannelLimits& LimitsTable::Of(int channel) const {
  // Channels beyond the table and more get a shared limits object with no bounds set.
  static const ChannelLimits kNone;
  if (channel < kChannelCount) return channels[static_cast<std::size_t>(channel)];
  const auto place = static_cast<std::size_t>(channel - kChannelCount);
  return place < more.size() ? more[place] : kNone;
}

LimitsTable ParseLimitsText(std::string_view text, const std::vector<std::string>& more_names) {
  LimitsTable table;
  // more is sized to the names up front, so every number NumberNamed can return has a slot.
  table.more.resize(more_names.size());
  ForEachLine(text, [&](int number, std::string_view line) {
    const LimitsLineResult result = ParseLimitsLine(line, more_names);
    // A bad line is recorded and parsing continues; a later valid line for the same channel
    // replaces an earlier one.
    if (!result.problem.empty()) table.problems.push_back("line " + std::to_string(number) + ": " + result.problem);
    if (!result.line) return;
    const int channel = result.line->channel;
    if (channel < kChannelCount) {
      table.channels[static_cast<std::size_t>(channel)] = result.line->limits;
    } else {
      table.more[static_cast<std::size_t>(channel - kChannelCount)] = result.line->limits;
    }
  });
  return table;
}

std::vector<ChannelLevel> OutOfLimits(const LimitsTable& limits, const TelemetryRecord& record) {
  std::vector<ChannelLevel> out;
  for (int c = 0; c < kChannelCount; ++c) {
    // Only the table's channels are checked here; channels in more are not.
    const LimitLevel level = limits.LevelOf(c, record.values[static_cast<std::size_t>(c)]);
    if (level != LimitLevel::kWithin) out.push_back({c, level});
  }
  return out;
}

std::string_view LevelName(LimitLevel level) {
  switch (level) {
    case LimitLevel::kRed:
      return "red";
    case LimitLevel::kYellow:
      return "yellow";
    case LimitLevel::kWithin:
      break;
  }
  return "within";
}

std::optional<LimitsTable> ReadLimitsFile(const std::string& path, const std::vector<std::string>& more_names) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nullopt, which callers can tell apart from a file with no
  // lines.
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseLimitsText(text, more_names);
}

}  // namespace zk5
