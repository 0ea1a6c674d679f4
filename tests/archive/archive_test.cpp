#include "archive/archive.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "input/kiss_writer.h"
#include "input/satnogs_export.h"
#include "input/telemetry_session.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"
#include "tools/peers/small_tmpfs.h"

namespace zk5 {
namespace {

using fixtures::TempDir;
using Frame = std::vector<std::uint8_t>;

constexpr std::int64_t kMinute = 60 * 1000;
const std::int64_t kStart = *UtcMilliseconds(2026, 12, 13, 1, 0, 0);

// Three housekeeping frames, each followed by an experiment frame.
const std::vector<Frame>& Frames() {
  static const std::vector<Frame> frames =
      GenerateCapture({.housekeeping_frames = 3, .experiments_per_housekeeping = 1}).frames;
  return frames;
}

std::unique_ptr<Archive> OpenArchive(const std::string& path) {
  ArchiveError error;
  std::unique_ptr<Archive> archive = Archive::Open(path, error);
  EXPECT_FALSE(error) << ArchiveErrorText(error);
  return archive;
}

// One hearing: a frame of Frames() at a time.
struct Hearing {
  std::size_t frame;
  std::int64_t received_ms;
};

std::string TimestampedKiss(const std::vector<Hearing>& hearings) {
  std::string bytes;
  for (const Hearing& hearing : hearings) {
    AppendKissTimestamp(hearing.received_ms, bytes);
    bytes += KissFrame(Frames()[hearing.frame]);
  }
  return bytes;
}

std::string SatnogsExport(const std::vector<Hearing>& hearings) {
  std::string text;
  for (const Hearing& hearing : hearings) {
    text += FormatUtcTime(hearing.received_ms, ' ').substr(0, 19) + "|" + HexTextLine(Frames()[hearing.frame], false) +
            "\n";
  }
  return text;
}

// What a batch of today decodes from these hearings as one SatNOGS batch.
RecordStore SatnogsBatchOf(const std::vector<Hearing>& hearings) {
  SatnogsBatch batch;
  const std::string text = SatnogsExport(hearings);
  batch.Feed(text);
  batch.EndOfFile();
  RecordStore store;
  QuietLoadListener listener;
  batch.DecodeInto(store, listener);
  return store;
}

enum class ImportKind { kKiss, kSatnogs, kLive, kSatnogsDb };

struct Import {
  ImportKind kind;
  std::string station;
  std::vector<Hearing> hearings;
};

void Add(Archive& archive, const TempDir& dir, const Import& import, ImportCounts& counts) {
  static int files = 0;
  ArchiveError error;
  switch (import.kind) {
    case ImportKind::kKiss:
      error = archive.AddKissCapture(
          dir.Write("c" + std::to_string(files++) + ".kss", TimestampedKiss(import.hearings)), import.station, counts);
      break;
    case ImportKind::kSatnogs:
      error = archive.AddSatnogsExport(
          dir.Write("e" + std::to_string(files++) + ".csv", SatnogsExport(import.hearings)), counts);
      break;
    case ImportKind::kLive: {
      std::vector<TimedFrame> frames;
      for (const Hearing& hearing : import.hearings) frames.push_back({Frames()[hearing.frame], hearing.received_ms});
      error = archive.AddLiveFrames(frames, import.station, "live", counts);
      break;
    }
    case ImportKind::kSatnogsDb: {
      std::vector<SatnogsDbFrame> page;
      for (const Hearing& hearing : import.hearings) {
        const Frame& frame = Frames()[hearing.frame];
        page.push_back({std::string(frame.begin(), frame.end()), hearing.received_ms, import.station, "7"});
      }
      error = archive.AddSatnogsDbPage(page, counts);
      break;
    }
  }
  ASSERT_FALSE(error) << ArchiveErrorText(error);
}

// Hearings of the six frames over some hours: a frame heard again within
// 10 minutes or after more, passes apart by 20 minutes or less. Different
// frames are never heard at exactly the same time (the one case where the
// order of adding counts), the same frame sometimes is.
std::vector<Import> RandomImports(std::mt19937& random) {
  const ImportKind kinds[] = {ImportKind::kKiss, ImportKind::kSatnogs, ImportKind::kLive, ImportKind::kSatnogsDb};
  const char* stations[] = {"DK0XY", "OE3ABC", ""};
  std::vector<Import> imports(6);
  for (Import& import : imports) {
    import.kind = kinds[random() % 4];
    import.station = stations[random() % 3];
    const int count = 4 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      const std::size_t frame = random() % Frames().size();
      const std::int64_t slot = static_cast<std::int64_t>(random() % 120);
      import.hearings.push_back({frame, kStart + (slot * 8 + static_cast<std::int64_t>(frame)) * 15'000});
    }
  }
  // Some hearings of one import again in another, as another station heard them.
  imports[1].hearings.insert(imports[1].hearings.end(), imports[0].hearings.begin(), imports[0].hearings.end());
  return imports;
}

std::vector<Hearing> AllHearings(const std::vector<Import>& imports) {
  std::vector<Hearing> all;
  for (const Import& import : imports) all.insert(all.end(), import.hearings.begin(), import.hearings.end());
  return all;
}

struct ArchiveContents {
  RecordStore store;
  std::vector<Pass> passes;
};

ArchiveContents ContentsOf(Archive& archive) {
  ArchiveContents contents;
  EXPECT_FALSE(archive.ReadAll(contents.store));
  EXPECT_FALSE(archive.Passes(contents.passes));
  return contents;
}

void ExpectSamePasses(const std::vector<Pass>& actual, const std::vector<Pass>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].start_ms, expected[i].start_ms) << i;
    EXPECT_EQ(actual[i].end_ms, expected[i].end_ms) << i;
    EXPECT_EQ(actual[i].frames, expected[i].frames) << i;
    EXPECT_EQ(actual[i].records, expected[i].records) << i;
    EXPECT_EQ(actual[i].stations, expected[i].stations) << i;
    EXPECT_EQ(actual[i].sources, expected[i].sources) << i;
  }
}

// The same hearings added in any order, from any mix of sources and
// stations, give the records a SatNOGS batch of all of them gives, and the
// same passes; adding an import again adds nothing.
TEST(Archive, AnyOrderOfAddingGivesTheRecordsOfOneSatnogsBatch) {
  std::mt19937 random(2026);
  for (int round = 0; round < 12; ++round) {
    std::vector<Import> imports = RandomImports(random);
    const RecordStore expected = SatnogsBatchOf(AllHearings(imports));
    std::vector<Pass> first_passes;
    for (int order = 0; order < 4; ++order) {
      TempDir dir;
      std::unique_ptr<Archive> archive = OpenArchive(dir.PathOf("archive.zk5"));
      ImportCounts counts;
      for (const Import& import : imports) Add(*archive, dir, import, counts);
      ImportCounts again;
      Add(*archive, dir, imports[static_cast<std::size_t>(order)], again);
      EXPECT_EQ(again.added, 0) << "round " << round;
      EXPECT_EQ(again.already_there, static_cast<long>(imports[static_cast<std::size_t>(order)].hearings.size()));

      const ArchiveContents contents = ContentsOf(*archive);
      fixtures::ExpectSameRecords(contents.store, expected);
      EXPECT_EQ(fixtures::ReceptionTimes(contents.store), fixtures::ReceptionTimes(expected)) << "round " << round;
      if (order == 0) {
        first_passes = contents.passes;
      } else {
        ExpectSamePasses(contents.passes, first_passes);
      }
      std::shuffle(imports.begin(), imports.end(), random);
    }
  }
}

// A range decodes the frames received in it as reading everything keeps
// them: a frame heard 12 minutes after a kept one is kept, even when the
// range starts after a repeat of it in between.
TEST(Archive, ARangeKeepsTheFramesTheWholeArchiveKeeps) {
  TempDir dir;
  std::unique_ptr<Archive> archive = OpenArchive(dir.PathOf("archive.zk5"));
  ImportCounts counts;
  Add(*archive, dir,
      {ImportKind::kLive,
       "DK0XY",
       {{0, kStart},
        {1, kStart + 1000},
        {0, kStart + 6 * kMinute},
        {0, kStart + 12 * kMinute},
        {2, kStart + 13 * kMinute}}},
      counts);
  struct Case {
    std::int64_t from_ms;
    std::int64_t to_ms;
    std::vector<std::int64_t> times;  // of the records
  };
  const Case cases[] = {
      {kStart, kStart + 20 * kMinute, {kStart, kStart + 12 * kMinute, kStart + 13 * kMinute}},
      {kStart + 5 * kMinute, kStart + 20 * kMinute, {kStart + 12 * kMinute, kStart + 13 * kMinute}},
      {kStart + 12 * kMinute, kStart + 12 * kMinute, {kStart + 12 * kMinute}},
      {kStart + 1000, kStart + 11 * kMinute, {}},  // the experiment frame finds no record
  };
  for (const Case& test : cases) {
    RecordStore store;
    ASSERT_FALSE(archive->ReadRange(test.from_ms, test.to_ms, store));
    EXPECT_EQ(fixtures::ReceptionTimes(store), test.times) << test.from_ms - kStart;
  }
}

// Passes: frames less than 20 minutes apart; the stations of the repeats
// count for the pass of the frame they repeat.
TEST(Archive, PassesWithTheirStationsAndSources) {
  TempDir dir;
  std::unique_ptr<Archive> archive = OpenArchive(dir.PathOf("archive.zk5"));
  ImportCounts counts;
  Add(*archive, dir, {ImportKind::kKiss, "DK0XY", {{0, kStart}, {1, kStart + 1000}, {2, kStart + 19 * kMinute}}},
      counts);
  Add(*archive, dir, {ImportKind::kSatnogs, "", {{0, kStart + 9 * kMinute}, {4, kStart + 40 * kMinute}}}, counts);
  Add(*archive, dir, {ImportKind::kSatnogsDb, "ann", {{4, kStart + 41 * kMinute}, {5, kStart + 42 * kMinute}}}, counts);
  EXPECT_EQ(counts.added, 7);
  std::vector<Pass> passes;
  ASSERT_FALSE(archive->Passes(passes));
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].start_ms, kStart);
  EXPECT_EQ(passes[0].end_ms, kStart + 19 * kMinute);
  EXPECT_EQ(passes[0].DurationMs(), 19 * kMinute);
  EXPECT_EQ(passes[0].frames, 3);
  EXPECT_EQ(passes[0].records, 2);
  EXPECT_EQ(passes[0].stations, (std::vector<std::string>{"", "DK0XY"}));
  EXPECT_EQ(passes[0].sources, (std::vector<std::string>{"KISS capture", "SatNOGS export"}));
  EXPECT_EQ(passes[1].start_ms, kStart + 40 * kMinute);
  EXPECT_EQ(passes[1].frames, 2);
  EXPECT_EQ(passes[1].records, 1);
  EXPECT_EQ(passes[1].stations, (std::vector<std::string>{"", "SatNOGS station 7 (ann)"}));
  EXPECT_EQ(passes[1].sources, (std::vector<std::string>{"SatNOGS DB", "SatNOGS export"}));

  RecordStore second;
  ASSERT_FALSE(archive->ReadPasses(std::span(passes).subspan(1), second));
  EXPECT_EQ(fixtures::ReceptionTimes(second), (std::vector<std::int64_t>{kStart + 40 * kMinute}));
  EXPECT_EQ(archive->NewestSatnogsDbTime(), kStart + 42 * kMinute);

  // A page's frames from another callsign, or without a plausible time, are
  // not the satellite's: left out, as an export's are.
  std::string foreign(Frames()[4].begin(), Frames()[4].end());
  foreign[7] = static_cast<char>('X' << 1);
  const std::string own(Frames()[4].begin(), Frames()[4].end());
  const SatnogsDbFrame page[] = {{foreign, kStart + 50 * kMinute, "bob", "9"}, {own, 0, "bob", "9"}};
  ImportCounts none;
  ASSERT_FALSE(archive->AddSatnogsDbPage(page, none));
  EXPECT_EQ(none.added + none.already_there, 0);
  EXPECT_EQ(archive->NewestSatnogsDbTime(), kStart + 42 * kMinute);
}

// Frames without a time are kept whole, in file order, after the timed
// frames; the same capture imported again adds nothing.
TEST(Archive, CapturesWithoutTimesArePassesOfTheirOwn) {
  TempDir dir;
  std::unique_ptr<Archive> archive = OpenArchive(dir.PathOf("archive.zk5"));
  EXPECT_EQ(archive->NewestSatnogsDbTime(), std::nullopt);
  const GeneratedCapture text = GenerateCapture(
      {.kind = CaptureKind::kHexText, .housekeeping_frames = 5, .experiments_per_housekeeping = 2, .seed = 3});
  const GeneratedCapture plain_kiss = GenerateCapture({.housekeeping_frames = 4, .seed = 4});
  const std::string text_path = dir.Write("pass.txt", text.file_bytes + "\n   \nA8 98\n");
  const std::string kiss_path = dir.Write("plain.kss", plain_kiss.file_bytes);
  ImportCounts counts;
  ASSERT_FALSE(archive->AddHexTextCapture(text_path, "DK0XY", counts));
  ASSERT_FALSE(archive->AddKissCapture(kiss_path, "DK0XY", counts));
  Add(*archive, dir, {ImportKind::kSatnogs, "", {{2, kStart}, {3, kStart + 1000}}}, counts);
  EXPECT_EQ(counts.added, 15 + 1 + 8 + 2);
  EXPECT_EQ(counts.without_time, 15 + 1 + 8);
  ImportCounts again;
  ASSERT_FALSE(archive->AddHexTextCapture(text_path, "DK0XY", again));
  ASSERT_FALSE(archive->AddKissCapture(kiss_path, "OE3ABC", again));
  EXPECT_EQ(again.added, 0);
  EXPECT_EQ(again.already_there, 15 + 1 + 8);

  // The timed frames first, then the captures without times as one batch
  // decodes them.
  RecordStore timed;
  fixtures::DecodeFrames({Frames()[2], Frames()[3]}, timed);
  TelemetrySession untimed;
  QuietLoadListener listener;
  untimed.LoadCaptureBatch(CaptureKind::kHexText, {text_path}, listener);
  untimed.LoadCaptureBatch(CaptureKind::kKiss, {kiss_path}, listener);
  std::vector<TelemetryRecord> expected = fixtures::RecordsOf(timed);
  for (const TelemetryRecord& record : fixtures::RecordsOf(untimed.Store())) expected.push_back(record);
  RecordStore all;
  ASSERT_FALSE(archive->ReadAll(all));
  ASSERT_EQ(all.RecordCount(), 1 + 5 + 4);
  EXPECT_EQ(all.ReceivedMsAt(1), kStart);
  EXPECT_EQ(all.ReceivedMsAt(2), kUnknownTime);
  fixtures::ExpectSameRecords(fixtures::RecordsOf(all), expected);

  std::vector<Pass> passes;
  ASSERT_FALSE(archive->Passes(passes));
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_TRUE(passes[0].Timed());
  EXPECT_FALSE(passes[1].Timed());
  EXPECT_EQ(passes[1].capture_name, text_path);
  EXPECT_EQ(passes[1].frames, 16);
  EXPECT_EQ(passes[1].records, 5);
  EXPECT_EQ(passes[1].sources, (std::vector<std::string>{"hex-text capture"}));
  EXPECT_EQ(passes[2].frames, 8);
  RecordStore chosen;
  ASSERT_FALSE(archive->ReadPasses(std::span(passes).subspan(2), chosen));
  EXPECT_EQ(chosen.RecordCount(), 4);
}

// A new archive that one connection makes while another opens it (the
// window adding a load while its pass list or a reader looks): both open
// it, and what the first adds is there.
TEST(Archive, ANewArchiveOpenedByTwoAtOnceTakesTheFirstsImport) {
  TempDir dir;
  const std::string kiss = dir.Write(
      "pass.kss", GenerateCapture({.housekeeping_frames = 3, .seed = 6, .first_reception_ms = kStart}).file_bytes);
  for (int round = 0; round < 40; ++round) {
    const std::string path = dir.PathOf("new" + std::to_string(round) + ".zk5");
    ArchiveError added;
    std::atomic<bool> done = false;
    std::thread maker([&] {
      ArchiveError error;
      const std::unique_ptr<Archive> archive = Archive::Open(path, error);
      ImportCounts counts;
      added = archive ? archive->AddKissCapture(kiss, "DK0XY", counts) : error;
      done = true;
    });
    while (!done) {
      ArchiveError error;
      const std::unique_ptr<Archive> archive = Archive::Open(path, error, ArchiveOpening::kExisting);
      std::vector<Pass> passes;
      if (archive) error = archive->Passes(passes);
    }
    maker.join();
    EXPECT_FALSE(added) << round << ": " << ArchiveErrorText(added);
    std::vector<Pass> after;
    const std::unique_ptr<Archive> archive = OpenArchive(path);
    ASSERT_FALSE(archive->Passes(after));
    ASSERT_EQ(after.size(), 1u) << round;
    EXPECT_EQ(after[0].frames, 6) << round;
  }
}

}  // namespace
}  // namespace zk5
