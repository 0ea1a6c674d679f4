/*
 * Checks how calibrations are written as text. ConstantText writes a double either in its shortest
 * form that reads back exactly, or as a float literal, which adds .0 to whole numbers.
 * CalibrationExpression writes a Calibration as an expression in a given variable, keeping the
 * order in which factor and raw value are applied. The last test ties this to the decoder by
 * reading every constant of the channel table back with strtod.
 */
#include "export/calibration_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/channel_table.h"

namespace zk5 {
namespace {

TEST(CalibrationText, ConstantsInTheirShortestFormAndAsFloatLiterals) {
  struct Case {
    double value;
    const char* shortest;
    const char* float_literal;
  };
  // 0.1 + 0.2 is not 0.3 in binary, so its shortest exact form needs all 17 digits. 1e-20 keeps
  // its exponent, and 4.78e-4 is written in positional form.
  const Case cases[] = {
      {0.049, "0.049", "0.049"}, {55, "55", "55.0"},
      {4, "4", "4.0"},           {4.78e-4, "0.000478", "0.000478"},
      {1e-20, "1e-20", "1e-20"}, {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {-68.1, "-68.1", "-68.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConstantText(c.value, Constants::kShortest), c.shortest);
    EXPECT_EQ(ConstantText(c.value, Constants::kFloatLiterals), c.float_literal);
  }
}

TEST(CalibrationText, ExpressionsKeepTheOrderOfOperations) {
  struct Case {
    Calibration calibration;
    const char* shortest;
    const char* float_literals;
  };
  // RawTimes writes the raw value first and TimesRaw the factor first. ZeroIsNoReading leaves the
  // expression unchanged, and a default Calibration is the bare variable.
  const Case cases[] = {
      {Calibration{}, "x", "x"},
      {RawTimes(0.049), "x * 0.049", "x * 0.049"},
      {RawTimes(0.685).Minus(55), "x * 0.685 - 55", "x * 0.685 - 55.0"},
      {RawDividedBy(4), "x / 4", "x / 4.0"},
      {TimesRaw(0.213).Minus(68.1), "0.213 * x - 68.1", "0.213 * x - 68.1"},
      {TimesRawTimesRaw(4.78e-4), "0.000478 * x * x", "0.000478 * x * x"},
      {RawTimes(1.389).Minus(235).ZeroIsNoReading(), "x * 1.389 - 235", "x * 1.389 - 235.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalibrationExpression(c.calibration, "x", Constants::kShortest), c.shortest);
    EXPECT_EQ(CalibrationExpression(c.calibration, "x", Constants::kFloatLiterals), c.float_literals);
  }
}

// What a description writes reads back as the very doubles the decoder
// computes with.
TEST(CalibrationText, EveryConstantOfTheChannelTableReadsBackAsItsDouble) {
  for (const Channel& channel : ChannelTable) {
    // Both the factor and the offset of every channel, in both forms, must read back through
    // strtod as exactly the same double.
    for (const double constant : {channel.calibration.factor, channel.calibration.offset}) {
      for (const Constants constants : {Constants::kShortest, Constants::kFloatLiterals}) {
        const std::string text = ConstantText(constant, constants);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), constant) << channel.name << ": " << text;
      }
    }
  }
}

}  // namespace
}  // namespace zk5
