#include "export/number_format.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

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

// The magnitude in hundredths, rounded half up from its shortest decimal
// form, when the hundredfold of the double itself settles that rounding;
// nothing when it does not.
//
// Why the double settles it: the shortest decimal d of a normal double v in
// [2^e, 2^(e+1)) lies within half a unit in the last place of v,
// 2^(e-53), so 100 d lies within 50 * 2^(e-52) of 100 v; `scaled`, the
// product rounded to a double below 2^(e+8), lies within 64 * 2^(e-52) of
// 100 v. So 100 d lies within 114 * 2^(e-52) of `scaled`, while the margin
// asked for below, scaled * 2^-50, is at least 256 * 2^(e-52). Rounding
// half up changes its result only at the halves n + 0.5, and none lies
// between 100 d and `scaled` when the fraction of `scaled` (exact below 2^53)
// is further than the margin from 0.5: both round to the same integer. A
// subnormal v scales to a fraction near 0, far from any half, and so does d.
// NaN and the infinities fail the first test.
std::optional<std::uint64_t> HundredthsFromDouble(double magnitude) {
  const double scaled = magnitude * 100;
  if (!(scaled < 0x1p53)) return std::nullopt;
  const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return std::nullopt;
  return whole + (fraction > 0.5 ? 1 : 0);
}

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteHundredths(bool negative, std::uint64_t hundredths, std::string_view decimal_separator, char* out) {
  if (negative && hundredths != 0) *out++ = '-';
  out = std::to_chars(out, out + 20, hundredths / 100).ptr;
  if (decimal_separator.size() == 1) {
    *out++ = decimal_separator.front();
  } else {
    out = std::copy(decimal_separator.begin(), decimal_separator.end(), out);
  }
  std::memcpy(out, kTwoDigits + 2 * (hundredths % 100), 2);
  return out + 2;
}

}  // namespace

char* WriteFixed2(double value, std::string_view decimal_separator, char* out) {
  if (const std::optional<std::uint64_t> hundredths = HundredthsFromDouble(std::fabs(value))) {
    return WriteHundredths(std::signbit(value), *hundredths, decimal_separator, out);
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
