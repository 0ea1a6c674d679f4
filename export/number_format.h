#pragma once

// How channel values are written as text: the value panel's boxes, the CSV
// table and the IV value list all go through here.

#include <cstddef>
#include <string>
#include <string_view>

namespace zk5 {

// The pattern "0.00": at least one digit before the separator, exactly two
// after it, a minus sign for negative values, no group separators.
//
// The value is rounded from its shortest decimal form (the digits that read
// back as the same double), half away from zero: 23.090000000000003 gives
// "23.09", -54.315 gives "-54.32", 0.245 gives "0.25". Rounding the binary
// value instead would turn 0.245 (stored as 0.24499999999999999556) into
// "0.24". A value that rounds to zero is "0.00", never "-0.00". NaN and the
// infinities are written as std::to_chars writes them ("nan", "-inf").
std::string FormatFixed2(double value, std::string_view decimal_separator);

// The longest text of FormatFixed2 apart from its separator: a minus sign,
// the 309 integer digits of the largest double and one more that rounding
// could carry into, and two decimals.
inline constexpr std::size_t kFixed2MaxLength = 313;

// Writes the text of FormatFixed2 at `out`, which has room for
// kFixed2MaxLength + decimal_separator.size() characters, and gives the end
// of the text (bytes of that room after the end may have been written). Below 2.8 * 10^12 it settles the rounding of
// the shortest digits from the double itself, exactly and without allocating; only larger magnitudes, NaN and the
// infinities go through FormatFixed2ByShortestDigits.
char* WriteFixed2(double value, std::string_view decimal_separator, char* out);

// The text of FormatFixed2 worked out literally: the shortest digits from
// std::to_chars, cut after the second decimal and rounded on the third.
// WriteFixed2 hands it magnitudes of 2.8 * 10^12 or more, NaN and the
// infinities; the tests hold the two to the same text.
std::string FormatFixed2ByShortestDigits(double value, std::string_view decimal_separator);

// A whole number: the nearest integer, halves to even, without separators.
std::string FormatWholeNumber(double value);

// The text the value panel shows for a channel: channels 0-2 (the boot and
// packet counters) as whole numbers, all others as "0.00".
std::string FormatPanelValue(int channel, double value, std::string_view decimal_separator);

// The decimal separator of the user's locale.
std::string LocaleDecimalSeparator();

}  // namespace zk5
