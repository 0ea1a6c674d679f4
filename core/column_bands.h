#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace zk5 {

// The readings that fall into one pixel column of a chart.
struct ColumnBand {
  int count = 0;  // readings in the column; the figures below mean nothing at 0
  double minimum = 0;
  double maximum = 0;
  double mean = 0;
};

// Reduces the records in a chart's view to one band per pixel column: the
// lowest, highest and mean reading of the records that fall into it. A value
// that is no number, or a 0 that stands for "no reading", counts in no band.
class ColumnBands {
 public:
  // Column c holds the keys from first_key + c / columns_per_key up to the
  // next column's; keys outside the `columns` columns are left out.
  ColumnBands(double first_key, double columns_per_key, int columns, bool zero_is_no_reading);

  void Add(double key, double value) {
    const KeyValue one{key, value};
    AddAll(&one, &one + 1);
  }
  // Adds the records from `begin` to `end` (random access), each with a
  // `key` and a `value`, in key order (this runs for every record in view).
  template <class Iterator>
  void AddAll(Iterator begin, Iterator end);
  // One band per column, from the first; a column without readings has count 0.
  const std::vector<ColumnBand>& Bands() const { return bands_; }

 private:
  struct KeyValue {
    double key;
    double value;
  };
  struct Running {
    int count = 0;
    double minimum = 0;
    double maximum = 0;
    double sum = 0;
  };
  // Folds a column's running figures into its band (a column may be met
  // again when keys repeat out of order).
  void Fold(int column, Running running);
  template <class Iterator>
  void AddToColumn(int column, Iterator begin, Iterator end);

  double first_key_;
  double columns_per_key_;
  bool zero_is_no_reading_;
  std::vector<ColumnBand> bands_;
};

template <class Iterator>
void ColumnBands::AddAll(Iterator begin, Iterator end) {
  const int columns = static_cast<int>(bands_.size());
  // The column a key falls into; negative or `columns` and more outside.
  // Truncation is the floor for every position from 0 (std::floor is a
  // library call on baseline x86-64), and a position below 0 stays apart.
  const auto column_of = [first_key = first_key_, columns_per_key = columns_per_key_](double key) {
    const double position = (key - first_key) * columns_per_key;
    constexpr int kBeyond = std::numeric_limits<int>::max();
    return position < 0 ? -1 : position < static_cast<double>(kBeyond) ? static_cast<int>(position) : kBeyond;
  };
  // The keys are sorted and column_of never falls as a key grows: each
  // column's records are found by a binary search, and the loop over them
  // computes no column at all.
  Iterator column_begin =
      std::partition_point(begin, end, [&](const auto& record) { return column_of(record.key) < 0; });
  while (column_begin != end) {
    const int column = column_of(column_begin->key);
    if (column >= columns) break;
    const Iterator column_end =
        std::partition_point(column_begin, end, [&](const auto& record) { return column_of(record.key) <= column; });
    AddToColumn(column, column_begin, column_end);
    column_begin = column_end;
  }
}

template <class Iterator>
void ColumnBands::AddToColumn(int column, Iterator begin, Iterator end) {
  const bool zero_is_no_reading = zero_is_no_reading_;
  // Plain locals, which the compiler keeps in registers.
  int count = 0;
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -std::numeric_limits<double>::infinity();
  double sum = 0;
  for (Iterator it = begin; it != end; ++it) {
    const double value = it->value;
    if (value != value || (zero_is_no_reading && value == 0)) continue;  // NaN, or no reading
    ++count;
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    sum += value;
  }
  if (count > 0) Fold(column, Running{count, minimum, maximum, sum});
}

}  // namespace zk5
