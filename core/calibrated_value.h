#pragma once

// A channel's calibration applied to its raw field, as the decoder computes
// it: the table's formula expanded at compile time into straight-line code.

#include <cstdint>

#include "core/channel_table.h"

namespace zk5 {

template <int kChannel>
double CalibratedValue(std::int32_t raw) {
  constexpr Calibration c = ChannelTable[kChannel].calibration;
  if constexpr (c.zero_is_no_reading) {
    if (raw == 0) return 0;
  }
  const double x = raw;
  double value = x;
  if constexpr (c.formula == Formula::kRawTimesFactor) {
    value = x * c.factor;
  } else if constexpr (c.formula == Formula::kRawDividedByFactor) {
    value = x / c.factor;
  } else if constexpr (c.formula == Formula::kFactorTimesRaw) {
    value = c.factor * x;
  } else if constexpr (c.formula == Formula::kFactorTimesRawTimesRaw) {
    value = c.factor * x * x;
  }
  if constexpr (c.offset != 0) value = value - c.offset;
  return value;
}

}  // namespace zk5
