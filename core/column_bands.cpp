#include "core/column_bands.h"

#include <algorithm>
#include <cmath>

namespace zk5 {

ColumnBands::ColumnBands(double first_key, double columns_per_key, int columns, bool zero_is_no_reading)
    : first_key_(first_key),
      columns_per_key_(columns_per_key),
      zero_is_no_reading_(zero_is_no_reading),
      bands_(static_cast<std::size_t>(std::max(columns, 0))) {}

void ColumnBands::Add(double key, double value) {
  if (std::isnan(value) || (zero_is_no_reading_ && value == 0)) return;
  const double position = std::floor((key - first_key_) * columns_per_key_);
  if (!(position >= 0 && position < static_cast<double>(bands_.size()))) return;
  const int column = static_cast<int>(position);
  if (column != current_) {
    CloseColumn();
    current_ = column;
    running_ = ColumnBand{0, value, value, 0};
    sum_ = 0;
  }
  ++running_.count;
  running_.minimum = std::min(running_.minimum, value);
  running_.maximum = std::max(running_.maximum, value);
  sum_ += value;
}

const std::vector<ColumnBand>& ColumnBands::Bands() {
  CloseColumn();
  return bands_;
}

// Folds the running figures into their column's band (a column may be met
// again when keys repeat out of order).
void ColumnBands::CloseColumn() {
  if (current_ < 0 || running_.count == 0) return;
  ColumnBand& band = bands_[static_cast<std::size_t>(current_)];
  const double total = band.mean * band.count + sum_;
  band.minimum = band.count == 0 ? running_.minimum : std::min(band.minimum, running_.minimum);
  band.maximum = band.count == 0 ? running_.maximum : std::max(band.maximum, running_.maximum);
  band.count += running_.count;
  band.mean = total / band.count;
  running_.count = 0;
  sum_ = 0;
}

}  // namespace zk5
