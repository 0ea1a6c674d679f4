// Decoding a capture against just reading the same file into memory.
//
//   build/bench/reader_benchmark
//
// Compare BM_DecodeCapture with BM_ReadIntoMemory of the same kind and size:
// their ratio is the cost of framing and decoding on top of the disk read.
// BM_ChannelValuesAt and BM_ChannelColumn compute the calibrated values of a
// loaded store, record by record and channel by channel.
// BM_WriteFixed2 and BM_FormatFixed2ByShortestDigits write the channel values
// of a decoded capture as the CSV table does, by the fast path and by the
// shortest digits alone: side by side, the time per number of each.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/iv_figures.h"
#include "export/number_format.h"
#include "input/telemetry_session.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

CaptureKind KindOf(const benchmark::State& state) {
  return state.range(0) == 0 ? CaptureKind::kHexText : CaptureKind::kKiss;
}

// A capture of `frames` frames (half housekeeping, half experiment), written
// once per kind and size and reused by every benchmark.
const std::string& CaptureFile(CaptureKind kind, int frames) {
  static std::map<std::pair<CaptureKind, int>, std::string> paths;
  std::string& path = paths[{kind, frames}];
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() /
            ("zk5-bench-" + std::to_string(::getpid()) + "-" + std::to_string(frames) +
             (kind == CaptureKind::kKiss ? ".kss" : ".txt")))
               .string();
    const GeneratedCapture capture = GenerateCapture(
        {.kind = kind, .housekeeping_frames = frames / 2, .experiments_per_housekeeping = 1, .seed = 42});
    std::ofstream(path, std::ios::binary) << capture.file_bytes;
  }
  return path;
}

void SetLabels(benchmark::State& state, const std::string& path) {
  state.SetLabel(KindOf(state) == CaptureKind::kKiss ? "kiss" : "hex text");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadIntoMemory(benchmark::State& state) {
  const std::string& path = CaptureFile(KindOf(state), static_cast<int>(state.range(1)));
  std::string contents;
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    contents.resize(std::filesystem::file_size(path));
    std::size_t done = 0;
    while (done < contents.size()) {
      const ssize_t n = ::read(fd, contents.data() + done, contents.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(contents.data());
  }
  SetLabels(state, path);
}

void BM_DecodeCapture(benchmark::State& state) {
  const CaptureKind kind = KindOf(state);
  const std::string& path = CaptureFile(kind, static_cast<int>(state.range(1)));
  TelemetrySession session;
  QuietLoadListener listener;
  for (auto _ : state) {
    session.Store().ResetRecordStore();
    session.LoadCaptureBatch(kind, {path}, listener);
    benchmark::DoNotOptimize(session.Store().RecordCount());
  }
  SetLabels(state, path);
}

// Arguments: kind (0 hex text, 1 KISS), frames.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1}) {
    for (int frames : {10000, 100000}) b->Args({kind, frames});
  }
  b->Unit(benchmark::kMillisecond);
}

// The store of a 100,000-frame KISS capture (50,000 records), loaded once.
const RecordStore& LoadedStore() {
  static TelemetrySession session;
  static const bool loaded = [] {
    QuietLoadListener listener;
    session.LoadCaptureBatch(CaptureKind::kKiss, {CaptureFile(CaptureKind::kKiss, 100000)}, listener);
    return true;
  }();
  benchmark::DoNotOptimize(loaded);
  return session.Store();
}

// The 74 calibrated values of every record, as the exports and the value
// panel read them: the store computes them from the kept frame bytes.
void BM_ChannelValuesAt(benchmark::State& state) {
  const RecordStore& store = LoadedStore();
  std::array<double, kChannelCount> values{};
  for (auto _ : state) {
    for (int r = 1; r <= store.RecordCount(); ++r) {
      store.ChannelValuesAt(r, values);
      benchmark::DoNotOptimize(values.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * store.RecordCount() * kChannelCount);
}

// Every channel's values over all records, as the chart reads them.
void BM_ChannelColumn(benchmark::State& state) {
  const RecordStore& store = LoadedStore();
  for (auto _ : state) {
    for (int c = 0; c < kChannelCount; ++c) benchmark::DoNotOptimize(store.ChannelColumn(c).data());
  }
  state.SetItemsProcessed(state.iterations() * store.RecordCount() * kChannelCount);
}

// One kind of solar-cell figure (the argument: its place in kIvFigureKinds)
// of every panel over all records, as the chart reads it.
void BM_FigureColumn(benchmark::State& state) {
  const RecordStore& store = LoadedStore();
  const auto kind = static_cast<int>(state.range(0));
  state.SetLabel(std::string(kIvFigureKinds[static_cast<std::size_t>(kind)].name));
  for (auto _ : state) {
    for (int panel = 0; panel < kIvCurveCount; ++panel)
      benchmark::DoNotOptimize(store.FigureColumn(panel * kIvFigureCount + kind).data());
  }
  state.SetItemsProcessed(state.iterations() * store.RecordCount() * kIvCurveCount);
}

// Every channel value of the records of a 10,000-frame KISS capture.
std::vector<double> ChannelValues() {
  TelemetrySession session;
  QuietLoadListener listener;
  session.LoadCaptureBatch(CaptureKind::kKiss, {CaptureFile(CaptureKind::kKiss, 10000)}, listener);
  std::vector<double> values;
  for (int r = 1; r <= session.Store().RecordCount(); ++r) {
    const auto record_values = session.Store().RecordAt(r).values;
    values.insert(values.end(), record_values.begin(), record_values.end());
  }
  return values;
}

void BM_WriteFixed2(benchmark::State& state) {
  const std::vector<double> values = ChannelValues();
  char buffer[kFixed2MaxLength + 1];
  for (auto _ : state) {
    for (const double value : values) benchmark::DoNotOptimize(WriteFixed2(value, ".", buffer));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_FormatFixed2ByShortestDigits(benchmark::State& state) {
  const std::vector<double> values = ChannelValues();
  for (auto _ : state) {
    for (const double value : values) benchmark::DoNotOptimize(FormatFixed2ByShortestDigits(value, "."));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(BM_ReadIntoMemory)->Apply(Sizes);
BENCHMARK(BM_DecodeCapture)->Apply(Sizes);
BENCHMARK(BM_ChannelValuesAt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FigureColumn)->DenseRange(0, kIvFigureCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFixed2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatFixed2ByShortestDigits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk5

BENCHMARK_MAIN();
