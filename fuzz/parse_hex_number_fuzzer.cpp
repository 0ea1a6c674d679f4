/*
 * Fuzzes ParseHexNumber, trapping on a negative result or on an input of at most two bytes that
 * gives more than 255.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/parse_hex_number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int32_t value = zk5::ParseHexNumber({reinterpret_cast<const char*>(data), size});
  if (value < 0) __builtin_trap();
  if (size <= 2 && value > 255) __builtin_trap();
  return 0;
}
