#pragma once

#include <cstddef>
#include <vector>

#include "core/analysis_channels.h"
#include "core/record_store.h"

namespace zk5 {

// The points of an X-Y plot: one for each record where both channels have a
// value, in the order of `when`, the oldest first.
struct XyPoints {
  std::vector<double> x;
  std::vector<double> y;
  // What orders the points in time: each record's reception time in seconds
  // since 1970 when every point's record has one (`by_time`), else its
  // record number.
  std::vector<double> when;
  std::vector<int> records;
  bool by_time = false;

  std::size_t size() const { return x.size(); }
};

// The points of channel `y_channel` against channel `x_channel` over all
// records of the store. A table channel's "no reading" is no value.
XyPoints XyPointsOf(AnalysisChannels& channels, int x_channel, int y_channel, const RecordStore& store);

}  // namespace zk5
