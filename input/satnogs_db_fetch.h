#pragma once

// The satellite's frames downloaded from the SatNOGS DB's telemetry API:
//
//   GET <SATNOGS_DB_URL>/api/telemetry/?satellite=<NORAD_ID>&start=<ISO>&end=<ISO>
//   Authorization: Token <token>
//
// The answer is a page of items, a JSON list, newest first, each an object
// with at least
//
//   {"frame": "A8989A40...", "timestamp": "2026-12-13T01:02:03Z",
//    "observer": "DK0XY-JO40ab", "station_id": 1234}
//
// ("frame" is the whole AX.25 frame in hexadecimal digits). The next, older
// page is named by the answer's header `Link: <URL>; rel="next"`; the last
// page has none. A next page on another scheme, host or port than
// SATNOGS_DB_URL is not followed (nor is a redirect there): the token goes
// to the DB's server only.
//
// Each page's frames from the satellite's callsign go to a sink in the order
// they come; items of other callsigns and malformed items (a "frame" that is
// not hexadecimal digits, a missing or unreadable "timestamp") are counted
// and skipped. A page is asked for again when the server answers 5xx, the
// connection breaks, the answer is no JSON list or no answer comes within
// the page timeout, after 1, 2, 4 ... at most 30 s, up to 5 tries a page; a
// 429 answer is waited out (its Retry-After, at most an hour; else the
// growing pause) without counting as a try. 401 and 403 (a token the DB
// refuses) and any other answer end the fetch. The frames already handed to
// the sink stay there.
//
// The token never appears in a message: the URL is named without a user
// name, password or query, and the token is blotted out of what a server
// says. A user name and password in SATNOGS_DB_URL are not sent (the token
// is the DB's credential).

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/http_client.h"

class QNetworkReply;

namespace zk5 {

inline constexpr std::string_view kSatnogsDbDefaultUrl = "https://db.satnogs.org";

// Where the frames come from and the token to ask with.
struct SatnogsDbAccess {
  std::string url;  // SATNOGS_DB_URL
  std::string norad_id;
  std::string token;

  bool operator==(const SatnogsDbAccess&) const = default;
};

// Which frames to ask for, by reception time (milliseconds since 1970 UTC,
// asked for to the second): from `from` or, without it, from `since` (the
// time of the newest frame an earlier fetch took), up to `to`; each bound
// left out when not given. The DB includes both bounds' seconds, so the
// frames of `since`'s second come again, and with them a copy of that
// second that another station uploaded later: the receiver keeps a frame
// once.
struct FetchSpan {
  std::optional<std::int64_t> since{};
  std::optional<std::int64_t> from{};
  std::optional<std::int64_t> to{};
};

struct FetchedFrame {
  std::int64_t received_ms;
  std::string frame;  // the AX.25 bytes
  std::string observer;
  std::string station_id;  // its digits; empty when the item names none
};

struct FetchCounts {
  int pages = 0;             // pages taken
  long frames = 0;           // the satellite's frames handed to the sink
  long other_satellite = 0;  // items from another callsign, skipped
  long malformed = 0;        // items skipped as malformed
};

struct FetchProgress {
  FetchCounts counts;
  // Why the fetch waits before it asks again ("HTTP 503, trying page 2 again
  // in 4 s (try 3 of 5)"); empty while it does not wait.
  std::string waiting;
};

struct FetchOutcome {
  FetchCounts counts;
  bool stopped = false;  // the sink or Stop ended the fetch
  std::string error;     // why the fetch ended early; empty when it did not
};

// "7 frames fetched in 3 pages", then ", 1 item of another satellite and 2
// malformed items skipped" as far as there were any.
std::string FetchCountsText(const FetchCounts& counts);

// ISO 8601 in UTC, such as 2026-12-13T01:02:03Z, with or without a fraction
// of a second, "Z" or an offset such as +00:00 (none counts as UTC); nullopt
// for any other text or a time outside 1990-2100.
std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text);

// The time to the second, as the API is asked: 2026-12-13T01:02:03Z.
std::string IsoUtcSecond(std::int64_t milliseconds);

// How long a fetch waits for what, and how often it tries.
struct FetchTiming {
  int page_timeout_ms = 60'000;  // without a byte of the answer
  int first_retry_ms = 1000;
  int longest_retry_ms = 30'000;
  int tries_per_page = 5;
  int longest_rate_limit_wait_ms = 3'600'000;
};

// One fetch of the satellite's frames, run on the calling thread's event
// loop: asynchronously (Start) or to its end (Run). The callbacks are called
// on that thread; none of them may destroy the fetch.
class SatnogsDbFetch {
 public:
  // Takes a page's frames; false ends the fetch.
  using Sink = std::function<bool(const std::vector<FetchedFrame>&)>;
  // Told after each page and before each wait.
  using ProgressCallback = std::function<void(const FetchProgress&)>;
  using DoneCallback = std::function<void(const FetchOutcome&)>;

  SatnogsDbFetch(SatnogsDbAccess access, FetchSpan span, Sink sink, ProgressCallback progress = {},
                 FetchTiming timing = FetchTiming{});
  ~SatnogsDbFetch();
  SatnogsDbFetch(const SatnogsDbFetch&) = delete;
  SatnogsDbFetch& operator=(const SatnogsDbFetch&) = delete;

  // Asks for the first page and returns; `done` is called once, when the
  // fetch has ended (never before Start returns). A fetch runs once.
  void Start(DoneCallback done);
  // Starts and runs the event loop until the fetch has ended; a fetch
  // started before is left alone.
  FetchOutcome Run();
  // Ends a running fetch at once: an answer on its way is dropped, `done` is
  // called before Stop returns (or, called from the sink, once it returns).
  void Stop();
  bool Running() const { return state_ != State::kIdle && state_ != State::kDone; }

  // The first page's URL, as it is asked for (for messages: UrlForMessages).
  const QUrl& FirstPageUrl() const { return first_page_; }

 private:
  enum class State { kIdle, kAsking, kWaiting, kTaking, kDone };

  void Ask();
  void Answered(QNetworkReply* reply);
  void TakePage(QNetworkReply& reply);
  void TakeNextLink(QNetworkReply& reply);
  void TryAgain(const QString& failure);
  void WaitOutRateLimit(QNetworkReply& reply);
  void Wait(int pause_ms, const QString& why);
  void Fail(const QString& what);
  void Finish();
  // "the SatNOGS DB at https://db.satnogs.org", for messages.
  QString DbName() const;
  void Report(std::string waiting = {});
  std::string ForMessages(const QString& text) const;

  SatnogsDbAccess access_;
  QUrl server_;
  QUrl first_page_;
  Sink sink_;
  ProgressCallback progress_;
  DoneCallback done_;
  FetchTiming timing_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QMetaObject::Connection answer_;
  QTimer retry_;
  GrowingPause pause_;
  QUrl page_;
  int page_number_ = 1;
  int tries_ = 0;
  State state_ = State::kIdle;
  bool stop_asked_ = false;
  FetchOutcome outcome_;
};

}  // namespace zk5
