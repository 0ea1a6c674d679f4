#include "export/chart_csv.h"

#include <algorithm>

#include "core/reception_time.h"
#include "export/number_format.h"

namespace zk5 {

std::string ChartRangeCsv(const ChannelSeries& series, double low, double high, std::string_view channel_name,
                          const RecordStore& store, std::string_view decimal_separator) {
  std::string csv = "record;time (UTC);" + std::string(channel_name) + ";\r\n";
  const auto [begin, end] = PositionsBetween(series, low, high);
  for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) {
    const int record = series.RecordOf(i);
    const std::int64_t time = store.ReceivedMsAt(record);
    csv += std::to_string(record) + ';';
    if (time != kUnknownTime) csv += FormatUtcTime(time);
    csv += ';' + FormatFixed2(series.values[i], decimal_separator) + ";\r\n";
  }
  return csv;
}

}  // namespace zk5
