#pragma once

#include <algorithm>
#include <cstddef>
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
  // Adds the records from `begin` to `end`, each with a `key` and a `value`.
  // Records come in key order, so a column's records follow one another:
  // the current column's figures are folded into its band once the next
  // column begins (this runs for every record in view).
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

  double first_key_;
  double columns_per_key_;
  bool zero_is_no_reading_;
  std::vector<ColumnBand> bands_;
};

template <class Iterator>
void ColumnBands::AddAll(Iterator begin, Iterator end) {
  const double columns = static_cast<double>(bands_.size());
  const double first_key = first_key_;
  const double columns_per_key = columns_per_key_;
  const bool zero_is_no_reading = zero_is_no_reading_;
  // The current column's figures as plain locals, which the compiler keeps
  // in registers (a struct handed to Fold by reference would live in memory).
  int current = -1;
  int count = 0;
  double minimum = 0;
  double maximum = 0;
  double sum = 0;
  for (Iterator it = begin; it != end; ++it) {
    const double value = it->value;
    if (value != value || (zero_is_no_reading && value == 0)) continue;  // NaN, or no reading
    const double position = (it->key - first_key) * columns_per_key;
    if (!(position >= 0 && position < columns)) continue;
    // The floor, since the position is at least 0 (std::floor is a library
    // call on baseline x86-64).
    const int column = static_cast<int>(position);
    if (column != current) {
      if (current >= 0) Fold(current, Running{count, minimum, maximum, sum});
      current = column;
      count = 0;
      minimum = maximum = value;
      sum = 0;
    }
    ++count;
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    sum += value;
  }
  if (current >= 0) Fold(current, Running{count, minimum, maximum, sum});
}

}  // namespace zk5
