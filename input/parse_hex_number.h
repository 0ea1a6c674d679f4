#pragma once

#include <cstdint>
#include <string_view>

namespace zk5 {

// The value of a hexadecimal text such as "a2", "0x1F" or "&H7f".
//
// An optional "0x" or "&H" prefix (any case) is skipped; spaces, tabs and line
// feeds are ignored; digits are read up to the first character that is not
// one. A text without a leading digit, or one whose value does not fit a
// signed 32-bit integer, gives 0.
std::int32_t ParseHexNumber(std::string_view text);

}  // namespace zk5
