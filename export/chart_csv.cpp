/*
 * Turns what a chart shows into CSV text. Both writers start each line with RecordAndTimeFields;
 * ChartRangeCsv walks the positions PositionsBetween finds for the key range, while XyViewCsv
 * scans every point and keeps those inside the view.
 */
#include "export/chart_csv.h"

#include <algorithm>

#include "core/reception_time.h"
#include "export/number_format.h"

namespace zk5 {

namespace {

// "12;2026-12-13T01:02:03.456Z;": the record and its reception time, empty
// where it is unknown.
std::string RecordAndTimeFields(int record, const RecordStore& store) {
  const std::int64_t time = store.ReceivedMsAt(record);
  // A record without a known reception time gets an empty field, so every line keeps the same
  // number of columns.
  return std::to_string(record) + ';' + (time != kUnknownTime ? FormatUtcTime(time) : std::string()) + ';';
}

}  // namespace

std::string ChartRangeCsv(const ChannelSeries& series, double low, double high, std::string_view channel_name,
                          const RecordStore& store, std::string_view decimal_separator) {
  std::string csv = "record;time (UTC);" + std::string(channel_name) + ";\r\n";
  const auto [begin, end] = PositionsBetween(series, low, high);
  // The range is half-open: position `end` itself is not written.
  for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) {
    csv += RecordAndTimeFields(series.RecordOf(i), store);
    csv += FormatFixed2(series.values[i], decimal_separator) + ";\r\n";
  }
  return csv;
}

std::string XyViewCsv(const XyPoints& points, const XyView& view, std::string_view x_name, std::string_view y_name,
                      const RecordStore& store, std::string_view decimal_separator) {
  std::string csv = "record;time (UTC);" + std::string(x_name) + ';' + std::string(y_name) + ";\r\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = points.x[i];
    const double y = points.y[i];
    // The view's bounds are inclusive: with x_high 10, a point at x 10 is kept and one at 10.01 is
    // skipped.
    if (x < view.x_low || x > view.x_high || y < view.y_low || y > view.y_high) continue;
    csv += RecordAndTimeFields(points.records[i], store);
    csv += FormatFixed2(x, decimal_separator) + ';' + FormatFixed2(y, decimal_separator) + ";\r\n";
  }
  return csv;
}

}  // namespace zk5
