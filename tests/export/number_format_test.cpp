#include "export/number_format.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(FormatFixed2, RoundsTheShortestDecimalHalfAwayFromZero) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0.00"},
      {-0.0, "0.00"},
      {3456, "3456.00"},
      {-3, "-3.00"},
      {12.345678, "12.35"},
      {23.090000000000003, "23.09"},
      {-54.315, "-54.32"},
      {0.245, "0.25"},    // printf("%.2f") gives 0.24: the double lies just below 0.245
      {43.845, "43.85"},  // printf gives 43.84
      {-0.004, "0.00"},   // rounds to zero: no minus sign
      {-0.005, "-0.01"},
      {0.994, "0.99"},
      {0.995, "1.00"},
      {99.995, "100.00"},
      {-999.999, "-1000.00"},
      {4.78e-4 * 100 * 100, "4.78"},
      {0.213 * 0 - 68.1, "-68.10"},
      {1.445 - 235, "-233.56"},
      {500.24086200000005, "500.24"},
      {1e-300, "0.00"},
      {1e21, "1000000000000000000000.00"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(FormatFixed2(value, "."), expected) << value;
  }
}

TEST(FormatFixed2, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatFixed2(-54.315, ","), "-54,32");
  EXPECT_EQ(FormatFixed2(1234567.891, ","), "1234567,89");
}

TEST(FormatPanelValue, CountersAreWholeNumbersHalvesToEven) {
  struct Case {
    int channel;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0, 1234, "1234"}, {1, 65535, "65535"}, {2, 2.5, "2"},
      {2, 3.5, "4"},     {2, 141, "141"},     {3, 12, "12.00"},
      {3, -3, "-3.00"},  {30, 5, "5.00"},     {73, -233.555, "-233.56"},
  };
  for (const auto& [channel, value, expected] : cases) {
    EXPECT_EQ(FormatPanelValue(channel, value, "."), expected) << channel << " " << value;
  }
}

}  // namespace
}  // namespace zk5
