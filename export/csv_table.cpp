#include "export/csv_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "core/reception_time.h"
#include "export/export_path.h"
#include "export/number_format.h"

namespace zk5 {

std::array<std::string, kChannelCount> ChannelTableNames() {
  std::array<std::string, kChannelCount> names;
  for (const Channel& channel : ChannelTable) names[channel.index] = channel.name;
  return names;
}

namespace {

// The table goes to its output in blocks of this many bytes and at most one
// record line more: small enough to stay in the second-level cache, from
// where the kernel copies it, and for the window's progress and its stop
// to come often.
constexpr std::size_t kCsvBlockSize = 1 << 16;

constexpr std::string_view kTimeColumnName = "time (UTC)";
// Room for a reception time as FormatUtcTime writes it, whatever its year.
constexpr std::size_t kLongestTime = 40;

std::string HeaderText(ChannelNames names, TimeColumn times) {
  std::string text;
  if (times == TimeColumn::kWith) {
    text += kTimeColumnName;
    text += ';';
  }
  for (const std::string& name : names) {
    text += name;
    text += ';';
  }
  text += "\r\n";
  return text;
}

// The most a record's line can take: its time and every value at its longest.
std::size_t LongestRecordLine(std::string_view decimal_separator) {
  return kLongestTime + 1 + kChannelCount * (kFixed2MaxLength + decimal_separator.size() + 1) + 2;
}

char* WriteTime(std::int64_t received_ms, char* out) {
  if (received_ms != kUnknownTime) {
    const std::string time = FormatUtcTime(received_ms);
    out = std::copy_n(time.data(), std::min(time.size(), kLongestTime), out);
  }
  *out++ = ';';
  return out;
}

// Record r's line; `values` is room for its values.
char* WriteRecordLine(const RecordStore& store, int r, std::string_view decimal_separator, TimeColumn times,
                      std::array<double, kChannelCount>& values, char* out) {
  if (times == TimeColumn::kWith) out = WriteTime(store.ReceivedMsAt(r), out);
  store.ChannelValuesAt(r, values);
  for (const double value : values) {
    out = WriteFixed2(value, decimal_separator, out);
    *out++ = ';';
  }
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Carries an export's progress from the helper thread that writes it to the
// calling thread, and the calling thread's wish to stop back.
class RelayListener : public ExportListener {
 public:
  void RecordsWritten(int written, int total) override {
    written_ = written;
    total_ = total;
  }
  bool StopRequested() const override { return stop_; }

  void PassOn(ExportListener& listener) {
    listener.RecordsWritten(written_, total_);
    if (listener.StopRequested()) stop_ = true;
  }

 private:
  std::atomic<int> written_{0};
  std::atomic<int> total_{0};
  std::atomic<bool> stop_{false};
};

// Runs `work` on a helper thread, and meanwhile tells the listener on this
// thread every millisecond how far it has come. Writing hundreds of megabytes
// blocks now and then for a tenth of a second or more (the kernel holds back
// a writer that fills the page cache faster than the disk takes it, and the
// final flush and the removal of the file replaced take as long), so no write
// happens on the calling thread: a window keeps its event passes.
ExportOutcome RunWhileListening(const std::function<ExportOutcome(ExportListener&)>& work, ExportListener& listener) {
  constexpr std::chrono::milliseconds kPollInterval(1);
  RelayListener relay;
  std::future<ExportOutcome> status = std::async(std::launch::async, [&] { return work(relay); });
  do {
    relay.PassOn(listener);
  } while (status.wait_for(kPollInterval) != std::future_status::ready);
  relay.PassOn(listener);
  return status.get();
}

}  // namespace

bool WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   ExportListener& listener, TimeColumn times) {
  const int total = store.RecordCount();
  output.Write(HeaderText(names, times));
  // The lines are written straight into one block of memory, which goes to
  // the output whenever it is full; no value passes through a string.
  std::vector<char> block(kCsvBlockSize + LongestRecordLine(decimal_separator));
  char* const begin = block.data();
  char* end = begin;
  std::array<double, kChannelCount> values;
  for (int r = 1; r <= total; ++r) {
    end = WriteRecordLine(store, r, decimal_separator, times, values, end);
    if (static_cast<std::size_t>(end - begin) >= kCsvBlockSize) {
      output.Write(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      end = begin;
      listener.RecordsWritten(r, total);
      if (listener.StopRequested()) return false;
    }
  }
  output.Write(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  listener.RecordsWritten(total, total);
  return true;
}

void WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   TimeColumn times) {
  QuietExportListener quiet;
  WriteCsvTable(names, store, decimal_separator, output, quiet, times);
}

std::string CsvExportPath(const ExportSource& source, TimeColumn times) {
  return ExportPathOutsideBatch(source, times == TimeColumn::kWith ? "_times.csv" : ".csv", "table");
}

ExportOutcome ExportCsvTable(const ExportSource& source, ChannelNames names, const RecordStore& store,
                             std::string_view decimal_separator, ExportListener& listener, TimeColumn times) {
  if (source.input_path.empty()) return ExportOutcome::NoInputFile();
  const std::string path = CsvExportPath(source, times);
  OutputFile output(path);
  return RunWhileListening(
      [&](ExportListener& relay) {
        if (WriteCsvTable(names, store, decimal_separator, output, relay, times)) {
          const bool written = output.Commit();
          return ExportOutcome{path, written, output.Error()};
        }
        output.Discard();
        return ExportOutcome{path, false, {}};
      },
      listener);
}

ExportOutcome ExportCsvTable(const ExportSource& source, ChannelNames names, const RecordStore& store,
                             std::string_view decimal_separator, TimeColumn times) {
  QuietExportListener quiet;
  return ExportCsvTable(source, names, store, decimal_separator, quiet, times);
}

}  // namespace zk5
