#pragma once

// Text that came from a file or a peer, made fit for a message: a terminal
// or a status line shows it as it is, never acts on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace zk5 {

// The longest excerpt of outside text a message quotes, in bytes.
inline constexpr std::size_t kLongestQuote = 60;

// The text in double quotes, every byte that is not printable ASCII or a
// blank written as \xHH (a quote and a backslash as \" and \\), and cut after
// `longest` bytes of the text with "..." after the closing quote:
//   line ESC]0;owned BEL  ->  "line \x1B]0;owned\x07"
std::string QuotedText(std::string_view text, std::size_t longest = kLongestQuote);

// The text with every control byte (below 0x20, and 0x7F) written as \xHH,
// so that a message printed on a terminal cannot move its cursor, set its
// title or clear its screen. Bytes of 0x80 and above are kept: they are the
// UTF-8 of names and paths.
std::string WithoutControlBytes(std::string_view text);

}  // namespace zk5
