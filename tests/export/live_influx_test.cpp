#include "export/live_influx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/experiment_decoder.h"
#include "tests/app/http_server_fixture.h"
#include "tests/core/frame_fixture.h"
#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::HttpAnswer;
using Script = std::deque<HttpAnswer>;

constexpr std::int64_t kFirstReceptionMs = 1'797'000'000'123;
constexpr RetryingPoster::Timing kQuickRetries{.first_retry_ms = 1, .longest_retry_ms = 8};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string LineOf(const RecordStore& store, int record) {
  std::string line;
  AppendInfluxLine(store.RecordAt(record), {"live", "DK0XY"}, line);
  return line;
}

// A live run's frames as LiveJsonLines hears of them, to a file and a
// loopback server playing `script`; every notice kept.
struct InfluxRun {
  explicit InfluxRun(Script script)
      : server(std::move(script)),
        influx(
            {dir.PathOf("lines.txt"), QUrl(server.Url("/influx/")), "zk5"}, {"live", "DK0XY"},
            [this](const std::string& text) { notices.push_back(text); }, kQuickRetries) {}

  // A record a second after the one before, or without a time.
  void Housekeeping(bool timed = true) {
    influx.FrameArriving(FrameKind::kHousekeeping, store);
    const int record = store.RecordCount() + 1;
    fixtures::AppendRecordOf(store, fixtures::CounterFrame(record),
                             timed ? kFirstReceptionMs + record * 1000 : kUnknownTime);
  }
  // The end of a run, as zabrel-decode ends it.
  bool Finish() {
    influx.WriteLatestRecord(store);
    return influx.Finish();
  }
  void Experiment(std::uint8_t fill) {
    influx.FrameArriving(FrameKind::kExperiment, store);
    DecodeExperiment(fixtures::FrameFilledWith(fill), store);
  }
  std::string Posted() const {
    std::string posted;
    for (const fixtures::HttpRequest& request : server.Requests())
      if (request.answered_status / 100 == 2) posted += request.body.toStdString();
    return posted;
  }

  fixtures::TempDir dir;
  fixtures::HttpServer server;
  RecordStore store;
  std::vector<std::string> notices;
  LiveInflux influx;
};

// A record's line goes out when the next housekeeping frame completes it, or
// when the link has been quiet; an experiment frame after that changes the
// record and it goes out again. The file and the server get the same lines.
TEST(LiveInflux, RecordsGoOutWhenCompleteAndAgainWhenTheyChange) {
  InfluxRun run(Script{{204}});
  ASSERT_EQ(run.influx.OpenProblem(), std::nullopt);
  std::string expected;
  run.Housekeeping();
  run.Experiment(7);  // into record 1, before it was written
  run.Housekeeping();
  expected += LineOf(run.store, 1);
  run.influx.WriteLatestRecord(run.store);  // quiet link: record 2
  expected += LineOf(run.store, 2);
  run.influx.WriteLatestRecord(run.store);  // unchanged: nothing
  run.Experiment(9);                        // record 2 changes
  run.Housekeeping();
  expected += LineOf(run.store, 2);
  EXPECT_EQ(ReadWhole(run.dir.PathOf("lines.txt")), expected);

  EXPECT_TRUE(run.Finish());
  expected += LineOf(run.store, 3);
  EXPECT_EQ(ReadWhole(run.dir.PathOf("lines.txt")), expected);
  EXPECT_EQ(run.Posted(), expected);
  EXPECT_EQ(run.server.Requests().front().path, "/influx/write?db=zk5&precision=ns");
  EXPECT_EQ(run.server.Requests().front().content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(run.notices, std::vector<std::string>{});
}

TEST(LiveInflux, RecordsWithoutATimeAreLeftOutAndCountedAtTheEnd) {
  InfluxRun run(Script{{204}});
  run.Housekeeping(false);
  run.Housekeeping();
  run.Housekeeping(false);
  EXPECT_TRUE(run.Finish());
  EXPECT_EQ(ReadWhole(run.dir.PathOf("lines.txt")), LineOf(run.store, 2));
  EXPECT_EQ(run.notices, std::vector<std::string>{"2 records without a reception time left out of the InfluxDB lines"});
}

// The first failure is said at once, those that follow within
// kNoticeIntervalMs are not; the first post that goes through is said.
TEST(LiveInflux, AFailingServerIsSaidOnceAndItsComingBackToo) {
  InfluxRun run(Script{{500}, {503}, {500}, {204}});
  run.Housekeeping();
  run.Housekeeping();
  EXPECT_TRUE(run.Finish());
  const std::string server = "InfluxDB: http://127.0.0.1:" + std::to_string(run.server.Port()) + "/influx/write";
  EXPECT_EQ(run.notices,
            (std::vector<std::string>{
                server + ": HTTP 500: {\"error\":\"refused\"} (1 failed post, 2 lines waiting, trying again)",
                server + " takes lines again, 1 lines waiting"}));
  EXPECT_EQ(run.Posted(), LineOf(run.store, 1) + LineOf(run.store, 2));
}

TEST(LiveInflux, ABatchRefusedForGoodIsSaidLeftOutAndFailsTheRun) {
  InfluxRun run(Script{{400}, {204}});
  run.Housekeeping();
  run.Housekeeping();
  run.Housekeeping();
  EXPECT_FALSE(run.Finish());
  const std::string server = "http://127.0.0.1:" + std::to_string(run.server.Port()) + "/influx/write";
  EXPECT_EQ(run.notices, (std::vector<std::string>{
                             "InfluxDB: " + server +
                                 " refused a batch of lines for good, left out: HTTP 400: {\"error\":\"refused\"}",
                             "1 InfluxDB lines were refused by " + server + " and left out"}));
  EXPECT_EQ(run.Posted(), LineOf(run.store, 2) + LineOf(run.store, 3));
}

TEST(LiveInflux, AFileThatCannotBeOpenedIsSaidBeforeTheRun) {
  fixtures::TempDir dir;
  const LiveInflux influx({dir.PathOf("no-such-folder/lines.txt"), {}, "zk5"}, {"live", ""}, {});
  EXPECT_EQ(influx.OpenProblem(), dir.PathOf("no-such-folder/lines.txt") + " could not be written");
}

}  // namespace
}  // namespace zk5
