#include "core/no_reading.h"

#include <gtest/gtest.h>

#include "core/calibrated_value.h"

namespace zk5 {
namespace {

// The value alone tells "no reading" only while no other raw byte of those
// channels calibrates to exactly 0.
template <int kChannel>
void ExpectOnlyARawByteOf0GivesNoReading() {
  EXPECT_TRUE(IsNoReading(kChannel, CalibratedValue<kChannel>(0)));
  for (int raw = 1; raw <= 255; ++raw) EXPECT_FALSE(IsNoReading(kChannel, CalibratedValue<kChannel>(raw))) << raw;
}

TEST(NoReading, OnlyTheTfscTemperaturesHaveNoReadingAndOnlyForARawByteOf0) {
  ExpectOnlyARawByteOf0GivesNoReading<70>();
  ExpectOnlyARawByteOf0GivesNoReading<71>();
  ExpectOnlyARawByteOf0GivesNoReading<72>();
  ExpectOnlyARawByteOf0GivesNoReading<73>();
  for (int c = 0; c < 70; ++c) EXPECT_FALSE(IsNoReading(c, 0)) << c;
}

}  // namespace
}  // namespace zk5
