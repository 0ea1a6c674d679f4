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

namespace {

void AppendHeader(ChannelNames names, std::string& text) {
  for (const std::string& name : names) {
    text += name;
    text += ';';
  }
  text += "\r\n";
}

void AppendRecordLine(const TelemetryRecord& record, std::string_view decimal_separator, std::string& text) {
  for (const double value : record.values) {
    text += FormatFixed2(value, decimal_separator);
    text += ';';
  }
  text += "\r\n";
}

}  // namespace

bool WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   ExportListener& listener) {
  constexpr std::size_t kBlockSize = 1 << 16;
  const int total = store.RecordCount();
  std::string text;
  AppendHeader(names, text);
  for (int r = 1; r <= total; ++r) {
    AppendRecordLine(*store.RecordAt(r), decimal_separator, text);
    if (text.size() >= kBlockSize) {
      output.Write(text);
      text.clear();
      listener.RecordsWritten(r, total);
      if (listener.StopRequested()) return false;
    }
  }
  output.Write(text);
  listener.RecordsWritten(total, total);
  return true;
}

void WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output) {
  QuietExportListener quiet;
  WriteCsvTable(names, store, decimal_separator, output, quiet);
}

std::string ExportCsvTable(const std::string& input_path, ChannelNames names, const RecordStore& store,
                           std::string_view decimal_separator, ExportListener& listener) {
  if (input_path.empty()) return std::string(kNoInputFile);
  const std::string path = ExportPath(input_path, ".csv");
  OutputFile output(path);
  if (!WriteCsvTable(names, store, decimal_separator, output, listener)) {
    output.Discard();
    return ExportStatus(path, false);
  }
  return ExportStatus(path, output.Commit());
}

std::string ExportCsvTable(const std::string& input_path, ChannelNames names, const RecordStore& store,
                           std::string_view decimal_separator) {
  QuietExportListener quiet;
  return ExportCsvTable(input_path, names, store, decimal_separator, quiet);
}

}  // namespace zk5
