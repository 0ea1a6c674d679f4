#pragma once

// A channel's calibration written out as the decoder computes it, for the
// descriptions of the channels (the Kaitai Struct file, the channel
// reference).

#include <string>
#include <string_view>

#include "core/channel_table.h"

namespace zk5 {

// How constants are written: as their shortest decimal form that reads back
// as the same double ("55", "0.000478"), or that form made a floating-point
// literal where it reads as a whole number ("55.0"), so that an expression
// language with integer arithmetic (Kaitai Struct's) computes in doubles.
enum class Constants { kShortest, kFloatLiterals };

std::string ConstantText(double value, Constants constants);

// The calibration's formula applied to `raw`, in its order of operations:
// "x * 0.685 - 55", "0.000478 * x * x", "x / 4". Without the rule for a raw
// field of 0 (Calibration::zero_is_no_reading).
std::string CalibrationExpression(const Calibration& calibration, std::string_view raw, Constants constants);

}  // namespace zk5
