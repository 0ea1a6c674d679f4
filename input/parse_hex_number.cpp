/*
 * Reads a hexadecimal number into a signed 32-bit value, summing in 64 bits so that an overflow is
 * caught after each digit.
 */
#include "input/parse_hex_number.h"

#include <cstdint>
#include <limits>

namespace zk5 {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasHexPrefix(std::string_view text) {
  if (text.size() < 2) return false;
  const char first = text[0];
  const char second = static_cast<char>(text[1] & ~0x20);  // upper-cases a letter
  return (first == '0' && second == 'X') || (first == '&' && second == 'H');
}

}  // namespace

std::int32_t ParseHexNumber(std::string_view text) {
  if (HasHexPrefix(text)) text.remove_prefix(2);
  std::int64_t value = 0;
  for (const char c : text) {
    // Blanks between digits are skipped, so "1 F" reads as 0x1F.
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + digit;
    // Because of this check, the sum is at most 0x7FFFFFFF times 16 plus 15 before it returns, so
    // the 64-bit value never overflows.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace zk5
