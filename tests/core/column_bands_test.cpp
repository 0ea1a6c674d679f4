/*
 * Tests that ColumnBands sorts keyed records into a fixed number of columns and reduces each
 * column to a count, minimum, maximum and mean. Each table case runs through Add one record at a
 * time and, when its records are in key order, through AddAll over a vector of Record, and both
 * runs must give the same expected bands. A key k falls in column floor((k - first_key) *
 * columns_per_key). Keys before first_key, or at or past the last column's end, are dropped: with
 * first_key 10, one column per key and 2 columns, keys 9.5 and 12 count nowhere.
 */
#include "core/column_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zk5 {
namespace {

// Records whose value is no number are counted in no band.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct BandCase {
  std::string name;
  double first_key;
  double columns_per_key;
  int columns;
  // When true, a value of exactly 0 is dropped as no reading; when false it counts like any other
  // value.
  bool zero_is_no_reading;
  std::vector<std::pair<double, double>> records;  // key, value in key order
  // An empty band ({}) expects count 0, and its other fields are not checked.
  std::vector<ColumnBand> expected;
};

// The element type handed to AddAll as an iterator range.
struct Record {
  double key;
  double value;
};

// The bands of the case's records added one at a time.
std::vector<ColumnBand> BandsOf(const BandCase& c) {
  ColumnBands bands(c.first_key, c.columns_per_key, c.columns, c.zero_is_no_reading);
  for (const auto& [key, value] : c.records) bands.Add(key, value);
  return bands.Bands();
}

// The bands of the case's records added at once, as a chart adds the
// records in view; only for records in key order.
std::vector<ColumnBand> BandsOfAll(const BandCase& c) {
  std::vector<Record> records;
  for (const auto& [key, value] : c.records) records.push_back({key, value});
  ColumnBands bands(c.first_key, c.columns_per_key, c.columns, c.zero_is_no_reading);
  bands.AddAll(records.begin(), records.end());
  return bands.Bands();
}

bool InKeyOrder(const BandCase& c) {
  return std::is_sorted(c.records.begin(), c.records.end(),
                        [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ExpectBands(const std::vector<ColumnBand>& bands, const std::vector<ColumnBand>& expected) {
  ASSERT_EQ(bands.size(), expected.size());
  for (std::size_t i = 0; i < bands.size(); ++i) {
    SCOPED_TRACE("column " + std::to_string(i));
    EXPECT_EQ(bands[i].count, expected[i].count);
    // An empty column's minimum, maximum and mean carry no meaning, so only its count is compared.
    if (expected[i].count == 0) continue;
    EXPECT_DOUBLE_EQ(bands[i].minimum, expected[i].minimum);
    EXPECT_DOUBLE_EQ(bands[i].maximum, expected[i].maximum);
    EXPECT_DOUBLE_EQ(bands[i].mean, expected[i].mean);
  }
}

TEST(ColumnBands, ReducesTheRecordsOfEachColumn) {
  // In "many per column", a columns_per_key of 0.5 makes each column two keys wide. Keys 0 to 1.5
  // give values 1, 3, 2 and 6 (count 4, mean 3), and keys 2 to 3.5 give 4, 8 and 0 (count 3,
  // minimum 0, mean 4).
  const BandCase cases[] = {
      {"one record per column",
       1,
       1,
       3,
       false,
       {{1, 5}, {2, -2}, {3, 7}},
       {{1, 5, 5, 5}, {1, -2, -2, -2}, {1, 7, 7, 7}}},
      {"many per column",
       0,
       0.5,
       2,
       false,
       {{0, 1}, {0.5, 3}, {1, 2}, {1.5, 6}, {2, 4}, {3, 8}, {3.5, 0}},
       {{4, 1, 6, 3}, {3, 0, 8, 4}}},
      {"a column with no records", 0, 1, 3, false, {{0, 4}, {2.5, 6}}, {{1, 4, 4, 4}, {}, {1, 6, 6, 6}}},
      {"a single dip is the column's minimum",
       0,
       0.25,
       1,
       false,
       {{0, 10}, {1, 10}, {2, -40}, {3, 10}},
       {{4, -40, 10, -2.5}}},
      {"no number counts in no band", 0, 1, 2, false, {{0, kNaN}, {0.5, 2}, {1, kNaN}}, {{1, 2, 2, 2}, {}}},
      {"a 0 that means no reading is left out", 0, 1, 2, true, {{0, 0}, {0.2, 3}, {1, 0}}, {{1, 3, 3, 3}, {}}},
      {"a 0 that is a reading counts", 0, 1, 1, false, {{0, 0}, {0.5, 4}}, {{2, 0, 4, 2}}},
      {"the last partial column takes the records up to its end",
       0,
       1,
       3,
       false,
       {{1.9, 1}, {2.0, 5}, {2.4, 3}},
       {{}, {1, 1, 1, 1}, {2, 3, 5, 4}}},
      {"keys outside the columns are left out", 10, 1, 2, false, {{9.5, 100}, {10, 1}, {12, 100}}, {{1, 1, 1, 1}, {}}},
      {"keys met again out of order", 0, 1, 2, false, {{0, 2}, {1, 9}, {0.5, 4}}, {{2, 2, 4, 3}, {1, 9, 9, 9}}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBands(BandsOf(c), c.expected);
    // AddAll is run only on sorted cases, so "keys met again out of order" exercises Add alone.
    if (InKeyOrder(c)) ExpectBands(BandsOfAll(c), c.expected);
  }
}

}  // namespace
}  // namespace zk5
