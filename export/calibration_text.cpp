/*
 * Writes calibration constants as text and builds a calibration formula as an expression around a
 * given raw-field name.
 */
#include "export/calibration_text.h"

#include <charconv>

namespace zk5 {

std::string ConstantText(double value, Constants constants) {
  char digits[32];
  // Without a format, std::to_chars writes the shortest text that reads back as the same double.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  std::string text(digits, result.ptr);
  // A whole number gains ".0", so 55 becomes "55.0"; text that already has a point or an exponent
  // is left as it is.
  if (constants == Constants::kFloatLiterals && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string CalibrationExpression(const Calibration& calibration, std::string_view raw, Constants constants) {
  const std::string x(raw);
  const std::string factor = ConstantText(calibration.factor, constants);
  std::string expression;
  switch (calibration.formula) {
    case Formula::kRaw:
      expression = x;
      break;
    case Formula::kRawTimesFactor:
      expression = x + " * " + factor;
      break;
    case Formula::kRawDividedByFactor:
      expression = x + " / " + factor;
      break;
    case Formula::kFactorTimesRaw:
      expression = factor + " * " + x;
      break;
    case Formula::kFactorTimesRawTimesRaw:
      expression = factor + " * " + x + " * " + x;
      break;
  }
  // A zero offset adds nothing; otherwise it is subtracted last.
  if (calibration.offset != 0) expression += " - " + ConstantText(calibration.offset, constants);
  return expression;
}

}  // namespace zk5
