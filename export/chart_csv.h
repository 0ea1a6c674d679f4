#pragma once

// The history chart's visible range as a CSV file, in the CSV table's style:
// every field followed by ";", every line ended by CR LF, values as "0.00".
//
//   record;time (UTC);bus sys voltage;
//   12;2026-12-13T01:02:03.456Z;3.85;
//   13;;3.86;
//
// The time is the record's reception time as JSON Lines write it, empty where
// it is unknown.

#include <string>
#include <string_view>

#include "core/range_statistics.h"
#include "core/record_store.h"
#include "core/xy_points.h"

namespace zk5 {

// The values of `series` whose keys lie from `low` to `high`, in key order.
std::string ChartRangeCsv(const ChannelSeries& series, double low, double high, std::string_view channel_name,
                          const RecordStore& store, std::string_view decimal_separator);

// The X-Y plot's points in view in the same style, in the points' order (of
// time), the x channel's values before the y channel's:
//
//   record;time (UTC);TFSC_ZpXp_T;ZpXp Pmax;
//   12;2026-12-13T01:02:03.456Z;21.50;1582.85;
struct XyView {
  double x_low;
  double x_high;
  double y_low;
  double y_high;
};
std::string XyViewCsv(const XyPoints& points, const XyView& view, std::string_view x_name, std::string_view y_name,
                      const RecordStore& store, std::string_view decimal_separator);

}  // namespace zk5
