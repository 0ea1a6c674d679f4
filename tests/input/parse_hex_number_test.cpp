#include "input/parse_hex_number.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(ParseHexNumber, Table) {
  struct Case {
    std::string_view text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"86", 134},
      {"a2", 162},
      {"A2", 162},
      {"ff", 255},
      {"00", 0},
      {" 5", 5},
      {"5 ", 5},
      {"5G", 5},
      {"G5", 0},
      {"  ", 0},
      {"", 0},
      {"0x", 0},
      {"&h", 0},
      {"0X1f", 31},
      {"&H7F", 127},
      {"\t1\n2", 18},
      {"1 2", 18},
      {"0", 0},
      {"7FFFFFFF", 0x7FFFFFFF},
      {"80000000", 0},  // does not fit a signed 32-bit integer
      {"0x0x1", 0},     // the prefix is skipped once
      {"-1", 0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ParseHexNumber(text), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace zk5
