#pragma once

// How channel values are written as text: the value panel's boxes, the CSV
// table and the IV value list all go through here.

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
// "0.24". A value that rounds to zero is "0.00", never "-0.00".
std::string FormatFixed2(double value, std::string_view decimal_separator);

// A whole number: the nearest integer, halves to even, without separators.
std::string FormatWholeNumber(double value);

// The text the value panel shows for a channel: channels 0-2 (the boot and
// packet counters) as whole numbers, all others as "0.00".
std::string FormatPanelValue(int channel, double value, std::string_view decimal_separator);

// The decimal separator of the user's locale.
std::string LocaleDecimalSeparator();

}  // namespace zk5
