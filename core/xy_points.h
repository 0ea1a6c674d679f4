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

// The points of channel `y_channel` against channel `x_channel` over the
// store's records from `first_record` on. A table channel's "no reading" is
// no value.
XyPoints XyPointsOf(AnalysisChannels& channels, int x_channel, int y_channel, const RecordStore& store,
                    int first_record = 1);

// The points of records before `first_record` with `more` (XyPointsOf from
// `first_record` on) after them, as XyPointsOf over all records gives them,
// without working out the earlier points again. False, with `points`
// unchanged, where `more` does not simply follow the earlier points (a
// record out of time order, some records with a time and some without):
// only XyPointsOf over all records then orders them.
bool ReplacePointsFrom(XyPoints& points, int first_record, XyPoints more);

}  // namespace zk5
