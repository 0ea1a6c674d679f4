#include "export/csv_table.h"

#include "export/export_path.h"
#include "export/export_status.h"
#include "export/number_format.h"

namespace zk5 {

std::array<std::string, kChannelCount> ChannelTableNames() {
  std::array<std::string, kChannelCount> names;
  for (const Channel& channel : ChannelTable) names[channel.index] = channel.name;
  return names;
}

void WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output) {
  constexpr std::size_t kFlushSize = 1 << 16;
  std::string text;
  for (const std::string& name : names) {
    text += name;
    text += ';';
  }
  text += "\r\n";
  for (int r = 1; r <= store.RecordCount(); ++r) {
    for (const double value : store.RecordAt(r)->values) {
      text += FormatFixed2(value, decimal_separator);
      text += ';';
    }
    text += "\r\n";
    if (text.size() >= kFlushSize) {
      output.Write(text);
      text.clear();
    }
  }
  output.Write(text);
}

std::string ExportCsvTable(const std::string& input_path, ChannelNames names, const RecordStore& store,
                           std::string_view decimal_separator) {
  if (input_path.empty()) return std::string(kNoInputFile);
  const std::string path = ExportPath(input_path, ".csv");
  OutputFile output(path);
  WriteCsvTable(names, store, decimal_separator, output);
  return ExportStatus(path, output.Commit());
}

}  // namespace zk5
