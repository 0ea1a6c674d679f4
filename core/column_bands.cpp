/*
 * Builds a chart's per-column bands and merges each column's running figures into its band.
 */
#include "core/column_bands.h"

namespace zk5 {

ColumnBands::ColumnBands(double first_key, double columns_per_key, int columns, bool zero_is_no_reading)
    : first_key_(first_key),
      columns_per_key_(columns_per_key),
      zero_is_no_reading_(zero_is_no_reading),
      bands_(static_cast<std::size_t>(std::max(columns, 0))) {}

void ColumnBands::Fold(int column, Running running) {
  ColumnBand& band = bands_[static_cast<std::size_t>(column)];
  // Mean times count restores the earlier sum: mean 5 over 2 readings plus a run summing 9 over 1
  // gives 19/3.
  const double total = band.mean * band.count + running.sum;
  band.minimum = band.count == 0 ? running.minimum : std::min(band.minimum, running.minimum);
  band.maximum = band.count == 0 ? running.maximum : std::max(band.maximum, running.maximum);
  band.count += running.count;
  band.mean = total / band.count;
}

}  // namespace zk5
