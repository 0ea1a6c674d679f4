/*
 * Turns bytes into upper-case hex text, high nibble first: 0xA8 0x0F gives A80F.
 */
#include "export/upper_hex.h"

namespace zk5 {

std::string UpperHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace zk5
