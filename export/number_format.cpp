#include "export/number_format.h"

#include <QLocale>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zk5 {
namespace {

// Adds one unit in the last place to a string of decimal digits.
void IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Below this magnitude a double is rounded to hundredths from the double
// itself (HundredthsOf); at or above it, and for NaN and the infinities, from
// its shortest digits. 2^48 / 100 is about 2.8 * 10^12.
constexpr double kLargestHundredfold = 0x1p48;

// The magnitude (below kLargestHundredfold / 100) in hundredths, rounded
// half up from its shortest decimal form d, without working out d.
//
// Let n be the integer part of the double's hundredfold as computed (rounded
// to a double); 100 d lies within 0.05 of that product at these magnitudes,
// so d rounds to n or n + 1 hundredths, and to n + 1 exactly when d >= h,
// the decimal half (2n + 1) / 200. That quotient, divided in
// double precision, is hd, the double nearest h. A decimal lies in the
// rounding interval of the double it reads back as, and these intervals do
// not overlap and are ordered as their doubles: d lies in the magnitude's,
// h in hd's. So a magnitude above hd has d > h, one below it d < h. When the
// magnitude is hd itself, h (three decimals) is in its interval, and no
// other decimal of at most three decimals is, as the interval is narrower
// than a thousandth (below 2^42, about 4.4 * 10^12): the shortest digits are
// h, a tie, which rounds up. Hence d >= h exactly when magnitude >= hd.
std::int64_t HundredthsOf(double magnitude) {
  const auto whole = static_cast<std::int64_t>(magnitude * 100);
  const double half_above = static_cast<double>(2 * whole + 1) / 200;
  return whole + (magnitude >= half_above ? 1 : 0);
}

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Numbers are written as words of eight digits worked out in a register, one
// byte a digit, the first digit in the lowest byte; written from a register,
// the digits never pass through memory that is read back at once, which
// would stall the store buffer, and no branch depends on their count.

// The digits of a number below 10^8, leading zeros included, as values 0 to
// 9: the number is split into halves of four digits, pairs and digits in
// all lanes of the word at once (x * 10486 >> 20 is x / 100 for x < 10^4,
// x * 103 >> 10 is x / 10 for x < 100).
std::uint64_t EightDigits(std::uint32_t number) {
  const std::uint64_t halves = (number / 10000) | (static_cast<std::uint64_t>(number % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((pairs - tens * 10) << 8);
}

// How many of the word's digits are leading zeros, at most seven: the last
// digit is written even when it is 0.
int LeadingZeros(std::uint64_t digits) { return std::countr_zero(digits | (std::uint64_t{1} << 56)) / 8; }

// Stores the word's digits as characters at `out`, but for the first `skip`;
// all eight bytes from `out` are written.
void StoreDigits(std::uint64_t digits, int skip, char* out) {
  std::uint64_t characters = (digits + 0x3030303030303030) >> (8 * skip);
  if constexpr (std::endian::native == std::endian::big) characters = __builtin_bswap64(characters);
  std::memcpy(out, &characters, 8);
}

// Writes the word's digits from the first that is not a leading zero, and
// gives their end.
char* WriteSignificant(std::uint64_t digits, char* out) {
  const int zeros = LeadingZeros(digits);
  StoreDigits(digits, zeros, out);
  return out + 8 - zeros;
}

// Writes a number below 10^16 without leading zeros, and gives its end; the
// sixteen bytes from `out` may be written.
char* WriteWhole(std::int64_t number, char* out) {
  constexpr std::int64_t kEightDigits = 100000000;
  if (number < kEightDigits) return WriteSignificant(EightDigits(static_cast<std::uint32_t>(number)), out);
  out = WriteSignificant(EightDigits(static_cast<std::uint32_t>(number / kEightDigits)), out);
  StoreDigits(EightDigits(static_cast<std::uint32_t>(number % kEightDigits)), 0, out);
  return out + 8;
}

// Writes "-" (unless the text would be zero), the whole part, the separator
// and two decimals.
char* WriteHundredths(bool negative, std::int64_t hundredths, std::string_view decimal_separator, char* out) {
  *out = '-';
  out += negative && hundredths != 0 ? 1 : 0;
  const std::int64_t whole = hundredths / 100;
  out = WriteWhole(whole, out);
  if (decimal_separator.size() == 1) {
    *out++ = decimal_separator.front();
  } else {
    out = std::copy(decimal_separator.begin(), decimal_separator.end(), out);
  }
  std::memcpy(out, kTwoDigits + 2 * (hundredths - 100 * whole), 2);
  return out + 2;
}

}  // namespace

char* WriteFixed2(double value, std::string_view decimal_separator, char* out) {
  const double magnitude = std::fabs(value);
  if (magnitude * 100 < kLargestHundredfold) {
    return WriteHundredths(std::signbit(value), HundredthsOf(magnitude), decimal_separator, out);
  }
  const std::string text = FormatFixed2ByShortestDigits(value, decimal_separator);
  return std::copy(text.begin(), text.end(), out);
}

std::string FormatFixed2(double value, std::string_view decimal_separator) {
  std::string text(kFixed2MaxLength + decimal_separator.size(), '\0');
  text.resize(static_cast<std::size_t>(WriteFixed2(value, decimal_separator, text.data()) - text.data()));
  return text;
}

std::string FormatFixed2ByShortestDigits(double value, std::string_view decimal_separator) {
  // Shortest round-trip digits in fixed notation; a double needs at most
  // 309 integer digits or 324 fraction digits.
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (!std::isfinite(value)) return std::string(text);

  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

  // Integer digits followed by exactly two fraction digits, then rounded on
  // the third fraction digit: a 5 there is a tie or more, and goes up.
  std::string digits(integer);
  digits += fraction.size() > 0 ? fraction[0] : '0';
  digits += fraction.size() > 1 ? fraction[1] : '0';
  if (fraction.size() > 2 && fraction[2] >= '5') IncrementDigits(digits);

  const bool is_zero = digits.find_first_not_of('0') == std::string::npos;
  std::string result = negative && !is_zero ? "-" : "";
  result.append(digits, 0, digits.size() - 2);
  result += decimal_separator;
  result.append(digits, digits.size() - 2, 2);
  return result;
}

std::string FormatWholeNumber(double value) { return std::to_string(static_cast<std::int64_t>(std::nearbyint(value))); }

std::string FormatPanelValue(int channel, double value, std::string_view decimal_separator) {
  return channel <= 2 ? FormatWholeNumber(value) : FormatFixed2(value, decimal_separator);
}

std::string LocaleDecimalSeparator() { return QLocale::system().decimalPoint().toStdString(); }

}  // namespace zk5
