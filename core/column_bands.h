#pragma once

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
// Records come in key order, so a column's records follow one another: the
// running figures of the current column stay in place until the next begins.
class ColumnBands {
 public:
  // Column c holds the keys from first_key + c / columns_per_key up to the
  // next column's; keys outside the `columns` columns are left out.
  ColumnBands(double first_key, double columns_per_key, int columns, bool zero_is_no_reading);

  void Add(double key, double value);
  // One band per column, from the first; a column without readings has count 0.
  const std::vector<ColumnBand>& Bands();

 private:
  void CloseColumn();

  double first_key_;
  double columns_per_key_;
  bool zero_is_no_reading_;
  std::vector<ColumnBand> bands_;
  int current_ = -1;
  ColumnBand running_;
  double sum_ = 0;
};

}  // namespace zk5
