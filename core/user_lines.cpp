/*
 * Trims blanks, compares names with ASCII case folded, and finds a channel's index by name, the
 * first table match winning.
 */
#include "core/user_lines.h"

#include <algorithm>
#include <cctype>

#include "core/channel_table.h"

namespace zk5 {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // The four-iterator std::equal is false when the lengths differ; casting to unsigned char keeps
  // tolower's argument in range for bytes above 127.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::optional<int> ChannelNamed(std::string_view name) {
  for (const Channel& channel : ChannelTable) {
    if (SameNameIgnoringCase(channel.name, name)) return channel.index;
  }
  return std::nullopt;
}

}  // namespace zk5
