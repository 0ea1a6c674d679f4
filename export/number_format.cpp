#include "export/number_format.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdint>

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

}  // namespace

std::string FormatFixed2(double value, std::string_view decimal_separator) {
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
