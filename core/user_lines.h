#pragma once

// The lines of the files the user writes beside conf.ini (limits.ini,
// derived.ini): lines cut out of the text, blanks trimmed, channels named
// with letter case aside.

#include <optional>
#include <string_view>

namespace zk5 {

// The text without the blanks, tabs and carriage returns around it.
std::string_view Trimmed(std::string_view text);

// True when the names are the same, ASCII letter case aside.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The index of the channel table's channel of that name, letter case aside.
std::optional<int> ChannelNamed(std::string_view name);

// Calls take(number, line) for every line of the text, numbered from 1,
// without its line feed.
template <class Take>
void ForEachLine(std::string_view text, Take&& take) {
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    take(++number, text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace zk5
