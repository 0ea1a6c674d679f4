#include "input/satnogs_db_fetch.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "core/reception_time.h"
#include "tools/capture_generator.h"
#include "tools/peers/satnogs_db_server.h"

namespace zk5 {
namespace {

using peers::SatnogsDbFault;
using peers::SatnogsDbServer;

constexpr char kToken[] = "f00dfeed0123456789abcdef0123456789abcdef";
constexpr char kNoradId[] = "99999";
// Retries at once, so that a test never waits for the pauses it counts.
constexpr FetchTiming kQuickRetries{.page_timeout_ms = 10'000, .first_retry_ms = 1, .longest_retry_ms = 8};

// The satellite's frame number `n`, received `n` minutes after 01:00 on
// 2026-12-13.
std::int64_t MinuteMs(int n) { return *UtcMilliseconds(2026, 12, 13, 1, n, 0); }

std::string FrameBytes(int n, std::vector<std::uint8_t> header = SatelliteHeader(0)) {
  header.push_back(static_cast<std::uint8_t>(n));
  header.push_back(0xAA);
  return {header.begin(), header.end()};
}

QString Hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex().toUpper(); }

QJsonObject Item(const QString& frame_hex, const QString& timestamp) {
  return {{"frame", frame_hex}, {"timestamp", timestamp}, {"observer", "DK0XY-JO40ab"}, {"station_id", 1234}};
}

QJsonObject SatelliteItem(int n) { return Item(Hex(FrameBytes(n)), QString::fromStdString(IsoUtcSecond(MinuteMs(n)))); }

// The satellite's frames `count` down to 1, newest first, as the DB lists them.
std::vector<QJsonValue> SatelliteItems(int count) {
  std::vector<QJsonValue> items;
  for (int n = count; n >= 1; --n) items.push_back(SatelliteItem(n));
  return items;
}

// The loopback DB of the test's token and satellite, 3 items a page unless
// told otherwise.
struct DbServer : SatnogsDbServer {
  explicit DbServer(std::vector<QJsonValue> items, int page_size = 3)
      : SatnogsDbServer(kToken, kNoradId, std::move(items), page_size) {
    EXPECT_TRUE(IsListening());
  }
};

// A fetch from a server, and everything it handed over and said.
struct FetchRun {
  explicit FetchRun(const QString& url, FetchSpan span = {}, FetchTiming timing = kQuickRetries,
                    std::string token = kToken)
      : fetch(
            SatnogsDbAccess{url.toStdString(), kNoradId, std::move(token)}, span,
            [this](const std::vector<FetchedFrame>& page) {
              pages.push_back(page);
              return sink_answer;
            },
            [this](const FetchProgress& step) { progress.push_back(step); }, timing) {}

  std::vector<std::string> Waits() const {
    std::vector<std::string> waits;
    for (const FetchProgress& step : progress) {
      if (!step.waiting.empty()) waits.push_back(step.waiting);
    }
    return waits;
  }
  // Every text the fetch gave for a person to read.
  std::vector<std::string> Messages(const FetchOutcome& outcome) const {
    std::vector<std::string> messages = Waits();
    messages.push_back(outcome.error);
    return messages;
  }
  std::vector<int> FrameNumbers() const {
    std::vector<int> numbers;
    for (const auto& page : pages) {
      for (const FetchedFrame& frame : page)
        numbers.push_back(static_cast<std::uint8_t>(frame.frame[frame.frame.size() - 2]));
    }
    return numbers;
  }

  bool sink_answer = true;
  std::vector<std::vector<FetchedFrame>> pages;
  std::vector<FetchProgress> progress;
  SatnogsDbFetch fetch;
};

void ExpectNoToken(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) EXPECT_EQ(message.find(kToken), std::string::npos) << message;
}

TEST(SatnogsDbFetch, FollowsTheNextLinksThroughEveryPageNewestFirst) {
  DbServer server(SatelliteItems(7));
  FetchRun run(server.Url());
  const FetchOutcome outcome = run.fetch.Run();

  EXPECT_EQ(outcome.error, "");
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(FetchCountsText(outcome.counts), "7 frames fetched in 3 pages");
  ASSERT_EQ(run.pages.size(), 3u);
  EXPECT_EQ(run.pages[0].size(), 3u);
  EXPECT_EQ(run.pages[2].size(), 1u);
  EXPECT_EQ(run.FrameNumbers(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
  const FetchedFrame& newest = run.pages[0][0];
  EXPECT_EQ(newest.frame, FrameBytes(7));
  EXPECT_EQ(newest.received_ms, MinuteMs(7));
  EXPECT_EQ(newest.observer, "DK0XY-JO40ab");
  EXPECT_EQ(newest.station_id, "1234");
  std::vector<int> pages_told;
  for (const FetchProgress& step : run.progress) pages_told.push_back(step.counts.pages);
  EXPECT_EQ(pages_told, (std::vector<int>{1, 2, 3}));

  ASSERT_EQ(server.Requests().size(), 3u);
  for (const peers::SatnogsDbRequest& request : server.Requests()) {
    EXPECT_EQ(request.authorization, QByteArray("Token ") + kToken);
    EXPECT_EQ(request.query.queryItemValue("satellite"), kNoradId);
  }
  EXPECT_EQ(server.Requests()[0].target, "/api/telemetry/?satellite=99999");
  EXPECT_EQ(server.Requests()[2].query.queryItemValue("cursor"), "3");
}

// start is `from`, else `since`, to the second; end is `to`; each left out
// when not given. The server lists only what lies in the span.
TEST(SatnogsDbFetch, AsksForTheSpanFromSinceOrFrom) {
  const struct {
    const char* name;
    FetchSpan span;
    const char* start;
    const char* end;
    std::vector<int> frames;
  } cases[] = {
      {"everything", {}, "", "", {7, 6, 5, 4, 3, 2, 1}},
      {"since", {.since = MinuteMs(5)}, "2026-12-13T01:05:00Z", "", {7, 6, 5}},
      {"since, to the second", {.since = MinuteMs(5) + 999}, "2026-12-13T01:05:00Z", "", {7, 6, 5}},
      {"from over since", {.since = MinuteMs(5), .from = MinuteMs(2)}, "2026-12-13T01:02:00Z", "", {7, 6, 5, 4, 3, 2}},
      {"from and to",
       {.from = MinuteMs(2), .to = MinuteMs(4)},
       "2026-12-13T01:02:00Z",
       "2026-12-13T01:04:00Z",
       {4, 3, 2}},
      {"to", {.to = MinuteMs(1)}, "", "2026-12-13T01:01:00Z", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbServer server(SatelliteItems(7));
    FetchRun run(server.Url(), c.span);
    EXPECT_EQ(run.fetch.Run().error, "");
    EXPECT_EQ(run.FrameNumbers(), c.frames);
    ASSERT_FALSE(server.Requests().empty());
    const QUrlQuery& query = server.Requests().front().query;
    EXPECT_EQ(query.queryItemValue("start"), c.start);
    EXPECT_EQ(query.queryItemValue("end"), c.end);
    EXPECT_EQ(query.hasQueryItem("start"), *c.start != '\0');
    EXPECT_EQ(query.hasQueryItem("end"), *c.end != '\0');
  }
}

// A throttled, failed, broken, garbled or unanswered page is asked for again, and
// every frame arrives once. Qt meets a connection closed mid-body in one of two
// ways, depending on when it sees the close: as the closed connection, or by
// asking for the page again itself and handing over the half body followed by
// the whole one, which is no JSON list. Either way the page is asked for again.
TEST(SatnogsDbFetch, APageThatFailsForAWhileIsAskedAgain) {
  const struct {
    SatnogsDbFault fault;
    std::vector<std::string> waiting;  // one of these
  } cases[] = {
      {SatnogsDbFault::kTooManyRequests, {"the SatNOGS DB asks to slow down (HTTP 429), asking for page 2 again in 1 s"}},
      {SatnogsDbFault::kServerError,
       {R"(HTTP 500: {"detail":"Server Error","authorization":"Token <token>"}, asking for page 2 again in 0.001 s (try 2 of 5))"}},
      {SatnogsDbFault::kCutMidBody,
       {"Connection closed, asking for page 2 again in 0.001 s (try 2 of 5)",
        "an answer that is no JSON list, asking for page 2 again in 0.001 s (try 2 of 5)"}},
      {SatnogsDbFault::kNotAList, {"an answer that is no JSON list, asking for page 2 again in 0.001 s (try 2 of 5)"}},
      {SatnogsDbFault::kNoAnswer, {"no answer within 0.3 s, asking for page 2 again in 0.001 s (try 2 of 5)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waiting.front());
    DbServer server(SatelliteItems(7));
    server.SetFaults({SatnogsDbFault::kNone, c.fault});
    FetchTiming timing = kQuickRetries;
    if (c.fault == SatnogsDbFault::kNoAnswer) timing.page_timeout_ms = 300;
    FetchRun run(server.Url(), {}, timing);
    const FetchOutcome outcome = run.fetch.Run();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(run.FrameNumbers(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(outcome.counts.pages, 3);
    ASSERT_EQ(run.Waits().size(), 1u);
    const auto said = std::find(c.waiting.begin(), c.waiting.end(), run.Waits().front());
    EXPECT_NE(said, c.waiting.end()) << run.Waits().front();
    ExpectNoToken(run.Messages(outcome));
    const std::size_t qts_own_tries = said == c.waiting.begin() ? 0 : 1;
    const auto& requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u + qts_own_tries);
    for (std::size_t again = 2; again < requests.size() - 1; ++again) {
      EXPECT_EQ(requests[again].target, requests[1].target);
    }
    if (c.fault == SatnogsDbFault::kTooManyRequests) {
      EXPECT_GE(requests[2].received_ms - requests[1].received_ms, 950);
    }
  }
}

// After five tries the fetch ends, says how far it came, and what the sink
// took stays taken.
TEST(SatnogsDbFetch, GivesUpAPageAfterItsTries) {
  DbServer server(SatelliteItems(7));
  server.SetFaults({SatnogsDbFault::kNone, SatnogsDbFault::kServerError, SatnogsDbFault::kServerError,
                    SatnogsDbFault::kServerError, SatnogsDbFault::kServerError, SatnogsDbFault::kServerError});
  FetchRun run(server.Url());
  const FetchOutcome outcome = run.fetch.Run();

  const std::string failure = R"(HTTP 500: {"detail":"Server Error","authorization":"Token <token>"})";
  EXPECT_EQ(outcome.error, "page 2 of the SatNOGS DB at " + server.Url().toStdString() +
                               " failed 5 times, the last time with " + failure + "; 3 frames fetched before");
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(run.FrameNumbers(), (std::vector<int>{7, 6, 5}));
  EXPECT_EQ(server.Requests().size(), 6u);
  EXPECT_EQ(run.Waits(), (std::vector<std::string>{
                             failure + ", asking for page 2 again in 0.001 s (try 2 of 5)",
                             failure + ", asking for page 2 again in 0.002 s (try 3 of 5)",
                             failure + ", asking for page 2 again in 0.004 s (try 4 of 5)",
                             failure + ", asking for page 2 again in 0.008 s (try 5 of 5)",
                         }));
  ExpectNoToken(run.Messages(outcome));
}

// A token the DB refuses ends the fetch at its first answer; the message
// names the DB without the user name and password of its URL.
TEST(SatnogsDbFetch, ARefusedTokenEndsTheFetchAtOnce) {
  DbServer server(SatelliteItems(7));
  const QString port = QString::number(QUrl(server.Url()).port());
  for (const QString& url : {server.Url(), "http://ann:secret@127.0.0.1:" + port + "/"}) {
    SCOPED_TRACE(url.toStdString());
    FetchRun run(url, {}, kQuickRetries, "0123456789abcdef0123456789abcdef01234567");
    const std::size_t requests_before = server.Requests().size();
    const FetchOutcome outcome = run.fetch.Run();
    EXPECT_EQ(outcome.error,
              "the SatNOGS DB at http://127.0.0.1:" + port.toStdString() + (url.endsWith('/') ? "/" : "") +
                  R"( refused the API token (HTTP 401: {"detail":"Invalid token."}); 0 frames fetched before)");
    EXPECT_EQ(server.Requests().size(), requests_before + 1);
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(server.Requests().back().authorization, "Token 0123456789abcdef0123456789abcdef01234567");
  }
}

TEST(SatnogsDbFetch, SkipsAndCountsOtherSatellitesAndMalformedItems) {
  std::vector<std::uint8_t> other_header = SatelliteHeader(0);
  other_header[7] = 'Y' << 1;  // YBRLK5
  const QString time = "2026-12-13T01:02:03Z";
  QJsonObject without_frame = SatelliteItem(1);
  without_frame.remove("frame");
  QJsonObject without_time = SatelliteItem(1);
  without_time.remove("timestamp");
  QJsonObject without_station = SatelliteItem(2);
  without_station.remove("observer");
  without_station.remove("station_id");
  DbServer server({
      SatelliteItem(3),
      Item(Hex(FrameBytes(9, other_header)), time),
      Item("A8 98 ZZ", time),
      Item(Hex(FrameBytes(1)) + "0", time),
      Item("", time),
      without_frame,
      without_time,
      Item(Hex(FrameBytes(1)), "yesterday"),
      QJsonValue(17),
      without_station,
  });
  FetchRun run(server.Url());
  const FetchOutcome outcome = run.fetch.Run();
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(run.FrameNumbers(), (std::vector<int>{3, 2}));
  EXPECT_EQ(FetchCountsText(outcome.counts),
            "2 frames fetched in 4 pages, 1 item of another satellite and 7 malformed items skipped");
  ASSERT_EQ(run.pages.size(), 2u);
  EXPECT_EQ(run.pages[1][0].observer, "");
  EXPECT_EQ(run.pages[1][0].station_id, "");
}

// The token goes to SATNOGS_DB_URL's scheme, host and port only: a next
// page or a redirect elsewhere is not followed.
TEST(SatnogsDbFetch, AnotherServerIsNeverAsked) {
  DbServer elsewhere(SatelliteItems(7));
  const QString port = QString::number(QUrl(elsewhere.Url()).port());
  for (const QString& origin : {elsewhere.Url(), "https://127.0.0.1:" + port, "http://localhost:" + port}) {
    SCOPED_TRACE(origin.toStdString());
    DbServer server(SatelliteItems(7));
    server.SetNextLinkOrigin(origin);
    FetchRun run(server.Url());
    const FetchOutcome outcome = run.fetch.Run();
    EXPECT_EQ(outcome.error, "the SatNOGS DB at " + server.Url().toStdString() +
                                 " named its next page on another server (" + origin.toStdString() +
                                 "), which is not asked; 3 frames fetched before");
    EXPECT_EQ(run.FrameNumbers(), (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(server.Requests().size(), 1u);
  }
  DbServer server(SatelliteItems(7));
  server.SetNextLinkOrigin(elsewhere.Url());
  server.SetFaults({SatnogsDbFault::kMoved});
  FetchRun run(server.Url());
  EXPECT_EQ(run.fetch.Run().error,
            "the SatNOGS DB at " + server.Url().toStdString() + " answered HTTP 302; 0 frames fetched before");
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST(SatnogsDbFetch, TheSinkEndsTheFetch) {
  DbServer server(SatelliteItems(7));
  FetchRun run(server.Url());
  run.sink_answer = false;
  const FetchOutcome outcome = run.fetch.Run();
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(FetchCountsText(outcome.counts), "3 frames fetched in 1 page");
  EXPECT_EQ(server.Requests().size(), 1u);
}

// Started, a fetch runs on the event loop and says once that it has ended;
// stopped while it waits to try again, it ends at once.
TEST(SatnogsDbFetch, StartRunsOnTheEventLoopAndStopEndsItAtOnce) {
  DbServer server(SatelliteItems(7));
  server.SetFaults({SatnogsDbFault::kServerError});
  FetchTiming timing = kQuickRetries;
  timing.first_retry_ms = 60'000;
  FetchRun run(server.Url(), {}, timing);
  std::vector<FetchOutcome> outcomes;
  run.fetch.Start([&](const FetchOutcome& outcome) { outcomes.push_back(outcome); });
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(run.fetch.Running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !run.Waits().empty(); }, 10'000));
  run.fetch.Stop();
  EXPECT_FALSE(run.fetch.Running());
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].stopped);
  EXPECT_EQ(outcomes[0].error, "");
  QTest::qWait(20);
  EXPECT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(SatnogsDbFetch, AUrlOtherThanHttpIsRefusedWithoutAsking) {
  FetchRun run("ftp://ann:secret@db.example.org");
  EXPECT_EQ(run.fetch.Run().error, "SATNOGS_DB_URL must be an http or https URL: ftp://db.example.org");
}

TEST(ParseIsoUtcTime, UtcTimesWithOrWithoutFractionOrOffset) {
  const std::int64_t second = *UtcMilliseconds(2026, 12, 13, 1, 2, 3);
  const struct {
    const char* text;
    std::optional<std::int64_t> milliseconds;
  } cases[] = {
      {"2026-12-13T01:02:03Z", second},
      {"2026-12-13T01:02:03.456Z", second + 456},
      {"2026-12-13T01:02:03.456789Z", second + 457},
      {"2026-12-13T03:02:03+02:00", second},
      {"2026-12-13T01:02:03", second},
      {"2026-12-13T25:02:03Z", std::nullopt},
      {"1969-12-13T01:02:03Z", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIsoUtcTime(c.text), c.milliseconds) << c.text;
  EXPECT_EQ(IsoUtcSecond(second + 999), "2026-12-13T01:02:03Z");
}

}  // namespace
}  // namespace zk5
