#include "export/retrying_poster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/line_batches.h"
#include "tests/app/http_server_fixture.h"

namespace zk5 {
namespace {

using fixtures::HttpAnswer;
using Script = std::deque<HttpAnswer>;

// Retries at once, so that a test never waits for the pauses it counts.
constexpr RetryingPoster::Timing kQuickRetries{.first_retry_ms = 1, .longest_retry_ms = 8};
constexpr std::chrono::milliseconds kWaitLimit{10'000};

// A poster of one-line items to a loopback server playing `script`, and what
// it said, in order: "posted", "failed: REASON", "skipped: REASON".
struct PosterRun {
  explicit PosterRun(Script script, RetryingPoster::Timing timing = kQuickRetries)
      : server(std::move(script)), poster(QUrl(server.Url("/write")), "text/plain", batches, timing) {
    QObject::connect(&poster, &RetryingPoster::ItemPosted, [this] { events.push_back("posted"); });
    QObject::connect(&poster, &RetryingPoster::PostFailed,
                     [this](const QString& reason) { events.push_back("failed: " + reason.toStdString()); });
    QObject::connect(&poster, &RetryingPoster::ItemSkipped,
                     [this](const QString& reason) { events.push_back("skipped: " + reason.toStdString()); });
  }

  // Queues the items and posts until the server has them all.
  bool PostAll(std::initializer_list<const char*> items) {
    for (const char* item : items) batches.Add(item);
    poster.PostQueued();
    return WaitForPoster(poster, kWaitLimit, [this] { return batches.Empty(); });
  }

  std::vector<std::string> Bodies() const {
    std::vector<std::string> bodies;
    for (const fixtures::HttpRequest& request : server.Requests()) bodies.push_back(request.body.toStdString());
    return bodies;
  }

  LineBatches batches{1};
  fixtures::HttpServer server;
  RetryingPoster poster;
  std::vector<std::string> events;
};

// One request at a time, oldest first: when the server has taken an item,
// it has received nothing after it yet.
TEST(RetryingPoster, PostsTheOldestFirstOneAtATimeAndDropsOnlyWhatTheServerTook) {
  PosterRun run(Script{{500}, {201, 20}});
  std::vector<std::size_t> requests_when_posted;
  QObject::connect(&run.poster, &RetryingPoster::ItemPosted,
                   [&] { requests_when_posted.push_back(run.server.Requests().size()); });
  ASSERT_TRUE(run.PostAll({"a\n", "b\n", "c\n"}));
  EXPECT_EQ(run.Bodies(), (std::vector<std::string>{"a\n", "a\n", "b\n", "c\n"}));
  EXPECT_EQ(requests_when_posted, (std::vector<std::size_t>{2, 3, 4}));
  EXPECT_EQ(run.poster.Posted(), 3);
  EXPECT_EQ(run.batches.SentLines(), 3);
  EXPECT_EQ(run.server.Requests().front().path, "/write");
  EXPECT_EQ(run.server.Requests().front().content_type, "text/plain");
}

// The pause doubles from the first to the longest and stays there; an item
// the server takes starts it over.
TEST(RetryingPoster, PausesGrowAfterEachFailureAndStartOverAfterASuccess) {
  PosterRun run(Script{{500}, {500}, {500}, {500}, {500}, {500}, {201}, {500}, {201}});
  std::vector<int> pauses;
  std::vector<int> failures_in_a_row;
  QObject::connect(&run.poster, &RetryingPoster::PostFailed, [&] {
    pauses.push_back(run.poster.RetryPauseMs());
    failures_in_a_row.push_back(run.poster.FailuresInARow());
  });
  ASSERT_TRUE(run.PostAll({"a\n", "b\n"}));
  EXPECT_EQ(pauses, (std::vector<int>{1, 2, 4, 8, 8, 8, 1}));
  EXPECT_EQ(failures_in_a_row, (std::vector<int>{1, 2, 3, 4, 5, 6, 1}));
  EXPECT_EQ(run.poster.FailuresInARow(), 0);
  EXPECT_EQ(run.poster.LastError(), "HTTP 500: {\"error\":\"refused\"}");
}

// A server that does not answer within the limit (10 s unless set) counts as
// a failed post, and the item is posted again.
TEST(RetryingPoster, AnAnswerThatDoesNotComeWithinTheLimitIsAFailure) {
  EXPECT_EQ(RetryingPoster::Timing{}.answer_timeout_ms, 10'000);
  RetryingPoster::Timing timing = kQuickRetries;
  timing.answer_timeout_ms = 100;
  PosterRun run(Script{{201, 60'000}, {201}}, timing);
  ASSERT_TRUE(run.PostAll({"a\n"}));
  EXPECT_EQ(run.events, (std::vector<std::string>{"failed: no answer", "posted"}));
  EXPECT_EQ(run.Bodies(), (std::vector<std::string>{"a\n", "a\n"}));
}

// Told to, a poster gives up an item the server refuses for good and goes on
// with the next; any other failure, and every failure of a poster not told
// so, is tried again.
TEST(RetryingPoster, ItemsRefusedForGoodAreSkippedOnlyWhenAsked) {
  const struct {
    int status;
    bool refused_for_good;
  } cases[] = {{400, true},  {413, true},  {422, true},  {401, false}, {403, false},
               {404, false}, {408, false}, {429, false}, {500, false}, {503, false}};
  for (const auto& c : cases) {
    for (const bool skip_refused : {true, false}) {
      SCOPED_TRACE(std::to_string(c.status) + (skip_refused ? ", skipping" : ", not skipping"));
      PosterRun run(Script{{c.status}, {201}});
      if (skip_refused) run.poster.SkipRefusedItems();
      ASSERT_TRUE(run.PostAll({"a\n", "b\n"}));
      const std::string reason = "HTTP " + std::to_string(c.status) + ": {\"error\":\"refused\"}";
      const bool skipped = skip_refused && c.refused_for_good;
      const std::vector<std::string> events = skipped
                                                  ? std::vector<std::string>{"skipped: " + reason, "posted"}
                                                  : std::vector<std::string>{"failed: " + reason, "posted", "posted"};
      const std::vector<std::string> bodies =
          skipped ? std::vector<std::string>{"a\n", "b\n"} : std::vector<std::string>{"a\n", "a\n", "b\n"};
      EXPECT_EQ(run.events, events);
      EXPECT_EQ(run.Bodies(), bodies);
      EXPECT_EQ(run.batches.SkippedLines(), skipped ? 1 : 0);
      EXPECT_EQ(run.poster.Skipped(), skipped ? 1 : 0);
    }
  }
}

TEST(RetryingPoster, MessagesNameTheServerWithoutItsPassword) {
  LineBatches batches;
  const RetryingPoster poster(QUrl("https://user:secret@db.example.org/write?db=x"), "text/plain", batches);
  EXPECT_EQ(poster.Destination(), "https://db.example.org/write");
}

TEST(WaitForPoster, EndsWhenTheConditionHoldsAfterAnAnswerOrWhenTheTimeRunsOut) {
  PosterRun run(Script{{201, 50}, {201, 60'000}});
  run.batches.Add("a\n");
  run.batches.Add("b\n");
  run.poster.PostQueued();
  // Looked at as the answer comes, before the next item goes out.
  EXPECT_TRUE(WaitForPoster(run.poster, kWaitLimit, [&] { return !run.poster.PostInFlight(); }));
  EXPECT_EQ(run.events, std::vector<std::string>{"posted"});
  EXPECT_FALSE(WaitForPoster(run.poster, std::chrono::milliseconds(50), [&] { return run.batches.Empty(); }));
  EXPECT_EQ(run.batches.PendingLines(), 1);
  EXPECT_TRUE(WaitForPoster(run.poster, std::nullopt, [] { return true; }));
}

}  // namespace
}  // namespace zk5
