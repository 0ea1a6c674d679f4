// WriteFixed2 settles the rounding from the double itself, comparing it with
// the double nearest the decimal half, and uses the shortest digits only for
// huge magnitudes; these tests hold it to FormatFixed2ByShortestDigits,
// which works from the shortest digits alone, over 5.7 million random and
// adversarial doubles.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "export/number_format.h"

namespace zk5 {
namespace {

using Random = std::mt19937_64;

// Separators of one byte and of two (the Arabic decimal separator in UTF-8).
constexpr std::string_view kSeparators[] = {".", ",", "\xD9\xAB"};

// Compares both ways of writing a value, and keeps the first differences.
class Comparison {
 public:
  void Check(double value) {
    const std::string_view separator = kSeparators[checked_ % std::size(kSeparators)];
    ++checked_;
    char buffer[kFixed2MaxLength + 8];
    const std::string_view fast(buffer, static_cast<std::size_t>(WriteFixed2(value, separator, buffer) - buffer));
    const std::string reference = FormatFixed2ByShortestDigits(value, separator);
    if (fast == reference) return;
    if (++differences_ <= 10) {
      std::ostringstream report;
      report.precision(17);
      report << value << " (bits " << std::hex << std::bit_cast<std::uint64_t>(value) << "): " << fast << " instead of "
             << reference;
      examples_.push_back(report.str());
    }
  }

  long Checked() const { return checked_; }
  long Differences() const { return differences_; }
  std::string Examples() const {
    std::string text;
    for (const std::string& example : examples_) text += example + "\n";
    return text;
  }

 private:
  long checked_ = 0;
  long differences_ = 0;
  std::vector<std::string> examples_;
};

double RandomSign(Random& random, double magnitude) { return random() & 1 ? -magnitude : magnitude; }

// A whole number of up to `digits` decimal digits, of a length chosen evenly,
// so that small numbers are as common as large ones.
std::uint64_t WholeOfUpTo(Random& random, int digits) {
  const int length = std::uniform_int_distribution<int>(1, digits)(random);
  std::uint64_t limit = 1;
  for (int i = 0; i < length; ++i) limit *= 10;
  return std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random);
}

double StepUlps(double value, int ulps) {
  const double toward = ulps < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (int i = 0; i < std::abs(ulps); ++i) value = std::nextafter(value, toward);
  return value;
}

// Checks the value and its neighbours from `reach` units in the last place
// below to `reach` above.
void CheckWithNeighbours(Comparison& comparison, double value, int reach) {
  for (int ulps = -reach; ulps <= reach; ++ulps) comparison.Check(StepUlps(value, ulps));
}

struct ValueClass {
  const char* name;
  long values;                                          // about how many doubles the class checks
  std::function<void(Random&, Comparison&)> check_one;  // checks one value, or one value and its neighbours
  int values_per_call = 1;
};

const ValueClass kValueClasses[] = {
    {"AnyBitPattern", 500'000,
     [](Random& random, Comparison& comparison) { comparison.Check(std::bit_cast<double>(random())); }},
    {"TelemetryMagnitudes", 1'000'000,
     [](Random& random, Comparison& comparison) {
       const double limit = std::pow(10.0, std::uniform_int_distribution<int>(0, 6)(random));
       comparison.Check(std::uniform_real_distribution<double>(-limit, limit)(random));
     }},
    // (2n + 1) / 200 divided in double precision is the double nearest the
    // decimal with the digits of n and a 5 in the third decimal, exactly as
    // that decimal written in the source or read from a file gives it: the
    // value the fast path compares with, and its neighbours on either side.
    {"DecimalHalvesAndNeighbours", 2'475'000,
     [](Random& random, Comparison& comparison) {
       const double half = static_cast<double>(2 * WholeOfUpTo(random, 15) + 1) / 200;
       CheckWithNeighbours(comparison, RandomSign(random, half), 16);
     },
     33},
    {"DecimalHundredthsAndNeighbours", 500'000,
     [](Random& random, Comparison& comparison) {
       const double hundredths = static_cast<double>(WholeOfUpTo(random, 15)) / 100;
       CheckWithNeighbours(comparison, RandomSign(random, hundredths), 2);
     },
     5},
    // The fast path hands these to the shortest digits: checked for the
    // hand-over, fewer of them.
    {"HugeMagnitudes", 100'000,
     [](Random& random, Comparison& comparison) {
       const double exponent = std::uniform_real_distribution<double>(12, 308.25)(random);
       comparison.Check(RandomSign(random, std::pow(10.0, exponent)));
     }},
    // Either side of the magnitude where the fast path hands over to the
    // shortest digits (2^48 / 100, between 2^41 and 2^42), and where the
    // comparison with the nearest double of a half would no longer settle
    // a tie.
    {"AroundTheLargestScaledValues", 300'000,
     [](Random& random, Comparison& comparison) {
       const double magnitude = std::ldexp(std::uniform_real_distribution<double>(1, 2)(random),
                                           std::uniform_int_distribution<int>(40, 50)(random));
       comparison.Check(RandomSign(random, magnitude));
     }},
    {"TinyAndSubnormal", 500'000,
     [](Random& random, Comparison& comparison) {
       const bool subnormal = random() & 1;
       const double magnitude = subnormal ? std::bit_cast<double>(random() >> 12)
                                          : std::pow(10.0, std::uniform_real_distribution<double>(-308, -2)(random));
       comparison.Check(RandomSign(random, magnitude));
     }},
    {"IntegersAndNeighbours", 300'000,
     [](Random& random, Comparison& comparison) {
       CheckWithNeighbours(comparison, RandomSign(random, static_cast<double>(WholeOfUpTo(random, 19))), 1);
     },
     3},
};

void PrintTo(const ValueClass& value_class, std::ostream* out) { *out << value_class.name; }

class Fixed2Equivalence : public testing::TestWithParam<ValueClass> {};

TEST_P(Fixed2Equivalence, FastPathWritesTheShortestDigitsRounding) {
  const ValueClass& value_class = GetParam();
  Random random(20261213);
  Comparison comparison;
  for (long call = 0; call < value_class.values / value_class.values_per_call; ++call) {
    value_class.check_one(random, comparison);
  }
  EXPECT_EQ(comparison.Differences(), 0) << comparison.Examples();
  EXPECT_GE(comparison.Checked(), value_class.values - value_class.values_per_call);
}

INSTANTIATE_TEST_SUITE_P(ValueClasses, Fixed2Equivalence, testing::ValuesIn(kValueClasses),
                         [](const testing::TestParamInfo<ValueClass>& info) { return std::string(info.param.name); });

TEST(Fixed2Equivalence, ChosenValuesAndTheirNeighbours) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double values[] = {
      0.0,
      -0.0,
      0.245,
      43.845,
      -0.004,
      -0.005,
      0.005,
      0.015,
      0.994,
      0.995,
      99.995,
      -54.315,
      -999.999,
      1.445 - 235,
      23.090000000000003,
      500.24086200000005,
      0.5,
      1.005,
      2.675,
      1e-300,
      1e21,
      1e15 + 0.125,
      0x1p53 / 100,
      0x1p48 / 100,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      kInfinity,
      -kInfinity,
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
  };
  Comparison comparison;
  for (const double value : values) {
    CheckWithNeighbours(comparison, value, 3);
    CheckWithNeighbours(comparison, -value, 3);
  }
  EXPECT_EQ(comparison.Differences(), 0) << comparison.Examples();
}

}  // namespace
}  // namespace zk5
