/*
 * Fetches a satellite's telemetry from a SatNOGS DB server over Qt networking, one JSON page at a
 * time. Ask sends the request for page_ with the token. Answered sorts the reply into a refusal, a
 * rate limit, a failure to retry, a hard failure or a page. TakePage hands the satellite's frames
 * to the sink and follows the Link header's next entry. Retries and rate-limit waits run on the
 * single-shot retry_ timer, which calls Ask again. Finish calls the done callback at most once,
 * and error texts pass through ForMessages, which replaces the token.
 */
#include "input/satnogs_db_fetch.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <algorithm>
#include <span>

#include "core/quoted_text.h"
#include "core/reception_time.h"
#include "input/kiss_reader.h"
#include "input/satnogs_export.h"

namespace zk5 {
namespace {

constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kTooManyRequests = 429;

bool IsSuccess(int status) { return status >= 200 && status < 300; }
bool IsServerError(int status) { return status >= 500 && status < 600; }

// An explicit port in the URL wins, otherwise the scheme's default, so an https URL without a port
// and one with port 443 count as the same origin.
int PortOf(const QUrl& url) { return url.port(url.scheme() == "https" ? 443 : 80); }

bool SameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && PortOf(a) == PortOf(b);
}

// User and password of the configured URL are dropped, so page URLs built from it carry none.
QUrl WithoutUserInfo(QUrl url) {
  url.setUserInfo({});
  return url;
}

// Only scheme, host and port are kept, for naming a foreign server in a message without its path
// or query.
QString OriginOf(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toDisplayString();
}

// Trailing slashes are cut so that a base path /db/ gives /db/api/telemetry/. span.from, when set,
// is the start, otherwise span.since.
QUrl FirstPageOf(const QUrl& server, const std::string& norad_id, const FetchSpan& span) {
  QUrl url = WithoutUserInfo(server);
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + "/api/telemetry/");
  QUrlQuery query;
  query.addQueryItem("satellite", QString::fromStdString(norad_id));
  if (const auto start = span.from ? span.from : span.since) {
    query.addQueryItem("start", QString::fromStdString(IsoUtcSecond(*start)));
  }
  if (span.to) query.addQueryItem("end", QString::fromStdString(IsoUtcSecond(*span.to)));
  url.setQuery(query);
  return url;
}

// True when a Link parameter is rel="next" (or rel=next, or a list of
// relations with next among them).
bool IsNextRelation(QByteArray parameter) {
  parameter = parameter.trimmed();
  // A trailing comma separates this entry from the next link, so it is not part of the relation.
  if (parameter.endsWith(',')) parameter = parameter.chopped(1).trimmed();
  if (!parameter.toLower().startsWith("rel=")) return false;
  QByteArray relations = parameter.mid(4).trimmed();
  // The size check keeps a lone quote, which both starts and ends the text, from being stripped.
  // For example, rel="prev next" gives the relations "prev" and "next".
  if (relations.startsWith('"') && relations.endsWith('"') && relations.size() >= 2) {
    relations = relations.mid(1, relations.size() - 2);
  }
  return relations.toLower().split(' ').contains("next");
}

// The target of the Link header's rel="next" entry:
//   <https://db.satnogs.org/api/telemetry/?cursor=cD0y&satellite=99999>; rel="next", <...>; rel="prev"
std::optional<QByteArray> NextLinkOf(const QByteArray& header) {
  qsizetype open = header.indexOf('<');
  while (open >= 0) {
    const qsizetype close = header.indexOf('>', open);
    // A '<' without a closing '>' ends the search with no next link.
    if (close < 0) return std::nullopt;
    const qsizetype next_open = header.indexOf('<', close);
    // The parameters of an entry run from its '>' to the next '<', or to the end of the header for
    // the last entry.
    const QByteArray parameters = header.mid(close + 1, next_open < 0 ? -1 : next_open - close - 1);
    for (const QByteArray& parameter : parameters.split(';')) {
      if (IsNextRelation(parameter)) {
        // The target between the angle brackets may be relative; TakeNextLink resolves it against
        // the reply's URL.
        return header.mid(open + 1, close - open - 1).trimmed();
      }
    }
    open = next_open;
  }
  return std::nullopt;
}

// Retry-After in seconds or as an HTTP date, in milliseconds from now.
std::optional<std::int64_t> RetryAfterMs(const QByteArray& value) {
  bool is_number = false;
  const qlonglong seconds = value.trimmed().toLongLong(&is_number);
  // "120" gives 120000 ms, and a negative number gives 0. Anything else is read as an RFC 2822
  // date, and a date in the past also gives 0.
  if (is_number) return std::max<qlonglong>(seconds, 0) * 1000;
  const QDateTime when = QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
  if (!when.isValid()) return std::nullopt;
  return std::max<std::int64_t>(QDateTime::currentDateTimeUtc().msecsTo(when), 0);
}

// Milliseconds as seconds: "2 s", "0.001 s".
QString SecondsText(int milliseconds) { return QString::number(milliseconds / 1000.0, 'g', 4) + " s"; }

// Counted(1, "frame") gives "1 frame"; Counted(0, "frame") gives "0 frames".
std::string Counted(long count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The station id may come as a JSON number or as a string; a number is written as an integer.
std::string StationIdOf(const QJsonValue& value) {
  if (value.isDouble()) return std::to_string(value.toInteger());
  return value.toString().toStdString();
}

// An item as a frame; nullopt when it is malformed.
std::optional<FetchedFrame> FrameOfItem(const QJsonValue& value) {
  const QJsonObject item = value.toObject();
  const QJsonValue frame = item.value("frame");
  const QJsonValue timestamp = item.value("timestamp");
  // An item whose frame or timestamp is missing or is no string counts as malformed, as does one
  // whose hex or time does not parse.
  if (!frame.isString() || !timestamp.isString()) return std::nullopt;
  auto bytes = ParseHexBytes(frame.toString().toStdString());
  const auto received_ms = ParseIsoUtcTime(timestamp.toString().toStdString());
  if (!bytes || !received_ms) return std::nullopt;
  return FetchedFrame{*received_ms, std::move(*bytes), item.value("observer").toString().toStdString(),
                      StationIdOf(item.value("station_id"))};
}

// The satellite's frames of a page, in the page's order; the other items
// counted.
std::vector<FetchedFrame> SatelliteFramesOf(const QJsonArray& items, FetchCounts& counts) {
  std::vector<FetchedFrame> frames;
  for (const QJsonValue& value : items) {
    std::optional<FetchedFrame> frame = FrameOfItem(value);
    if (!frame) {
      ++counts.malformed;
    } else if (!FromSatellite(AsBytes(frame->frame))) {
      ++counts.other_satellite;
    } else {
      frames.push_back(std::move(*frame));
    }
  }
  return frames;
}

// Why a page could not be taken: a broken transfer of an answer that had
// begun is said as Qt says it, not as the answer's status.
QString FailureOf(QNetworkReply& reply, int status, int timeout_ms) {
  // A transfer timeout aborts the reply as a cancelled operation, which is reported as the page
  // timeout, for example "no answer within 30 s".
  if (reply.error() == QNetworkReply::OperationCanceledError) return "no answer within " + SecondsText(timeout_ms);
  if (IsSuccess(status) && reply.error() != QNetworkReply::NoError) return reply.errorString();
  return HttpFailure(reply, status);
}

}  // namespace

// With 250 frames, 3 pages, 2 foreign items and 1 malformed item this gives "250 frames fetched in
// 3 pages, 2 items of another satellite and 1 malformed item skipped".
std::string FetchCountsText(const FetchCounts& counts) {
  std::string text = Counted(counts.frames, "frame") + " fetched in " + Counted(counts.pages, "page");
  std::vector<std::string> skipped;
  if (counts.other_satellite > 0) skipped.push_back(Counted(counts.other_satellite, "item") + " of another satellite");
  if (counts.malformed > 0) skipped.push_back(Counted(counts.malformed, "malformed item"));
  if (skipped.empty()) return text;
  text += ", " + skipped.front();
  if (skipped.size() > 1) text += " and " + skipped.back();
  return text + " skipped";
}

std::optional<std::int64_t> ParseIsoUtcTime(std::string_view text) {
  const QDateTime time =
      QDateTime::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  // A timestamp without a zone would parse as the machine's local time; its date and time are
  // taken as UTC instead.
  const QDateTime utc = time.timeSpec() == Qt::LocalTime ? QDateTime(time.date(), time.time(), Qt::UTC) : time;
  const std::int64_t milliseconds = utc.toMSecsSinceEpoch();
  // A time that PlausibleTimeOrUnknown turns into unknown makes the item malformed rather than
  // timeless.
  if (PlausibleTimeOrUnknown(milliseconds) == kUnknownTime) return std::nullopt;
  return milliseconds;
}

std::string IsoUtcSecond(std::int64_t milliseconds) {
  const std::string with_milliseconds = FormatUtcTime(milliseconds);  // 2026-12-13T01:02:03.456Z
  // Dropping the last five characters, ".456Z", and adding "Z" again gives the time to the second.
  return with_milliseconds.substr(0, with_milliseconds.size() - 5) + "Z";
}

// first_page_ is built from server_, which is built from access_, so these members must be
// initialised in this order.
SatnogsDbFetch::SatnogsDbFetch(SatnogsDbAccess access, FetchSpan span, Sink sink, ProgressCallback progress,
                               FetchTiming timing)
    : access_(std::move(access)),
      server_(QUrl(QString::fromStdString(access_.url))),
      first_page_(FirstPageOf(server_, access_.norad_id, span)),
      sink_(std::move(sink)),
      progress_(std::move(progress)),
      timing_(timing),
      pause_(timing.first_retry_ms, timing.longest_retry_ms),
      page_(first_page_) {
  retry_.setSingleShot(true);
  // The retry timer asks again for whatever page_ holds when it fires; the timer is the
  // connection's context.
  QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { Ask(); });
}

SatnogsDbFetch::~SatnogsDbFetch() {
  // Disconnecting first keeps the abort's finished signal from reaching Answered on an object
  // being destroyed.
  QObject::disconnect(answer_);
  if (reply_) reply_->abort();
}

void SatnogsDbFetch::Start(DoneCallback done) {
  // A fetch starts only once; in any state but idle, Start does nothing.
  if (state_ != State::kIdle) return;
  done_ = std::move(done);
  if (IsHttpOrHttps(server_)) {
    Ask();
    return;
  }
  outcome_.error = ForMessages("SATNOGS_DB_URL must be an http or https URL: " + UrlForMessages(server_));
  state_ = State::kWaiting;
  // The error is delivered through a zero-delay timer, so done is called after Start has returned,
  // just as with a network answer.
  QTimer::singleShot(0, &retry_, [this] { Finish(); });
}

FetchOutcome SatnogsDbFetch::Run() {
  // A second Run returns the outcome as it stands, without starting again.
  if (state_ != State::kIdle) return outcome_;
  QEventLoop loop;
  FetchOutcome outcome;
  Start([&](const FetchOutcome& ended) {
    outcome = ended;
    loop.quit();
  });
  // The local loop is entered only while the fetch still runs, and done quits it.
  if (Running()) loop.exec();
  return outcome;
}

void SatnogsDbFetch::Stop() {
  if (!Running()) return;
  stop_asked_ = true;
  outcome_.stopped = true;
  // While taking a page the sink is being called from TakePage, which sees stop_asked_ and
  // finishes by itself; finishing here would call done in the middle of it.
  if (state_ == State::kTaking) return;
  // The connection is cut before the abort, so the reply's finished signal cannot start a retry.
  QObject::disconnect(answer_);
  if (reply_) {
    reply_->abort();
    reply_->deleteLater();
  }
  Finish();
}

void SatnogsDbFetch::Ask() {
  QNetworkRequest request(page_);
  request.setRawHeader("Authorization", "Token " + QByteArray::fromStdString(access_.token));
  request.setRawHeader("Accept", "application/json");
  request.setTransferTimeout(timing_.page_timeout_ms);
  // Redirects are followed only to the same scheme, host and port.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  state_ = State::kAsking;
  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  // The connection handle lets Stop and the destructor cut this reply off from Answered.
  answer_ = QObject::connect(reply, &QNetworkReply::finished, &retry_, [this, reply] { Answered(reply); });
}

void SatnogsDbFetch::Answered(QNetworkReply* reply) {
  // deleteLater keeps the reply readable until this call returns.
  reply->deleteLater();
  reply_ = nullptr;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Order of checks: 401 and 403 end the fetch, and 429 waits. No HTTP status at all, a 5xx, or a
  // 2xx whose transfer broke is retried. Any other status, such as 404, ends the fetch at once.
  if (status == kUnauthorized || status == kForbidden) {
    Fail(DbName() + " refused the API token (" + HttpFailure(*reply, status) + ")");
  } else if (status == kTooManyRequests) {
    WaitOutRateLimit(*reply);
  } else if (status == 0 || IsServerError(status) || (IsSuccess(status) && reply->error() != QNetworkReply::NoError)) {
    TryAgain(FailureOf(*reply, status, timing_.page_timeout_ms));
  } else if (!IsSuccess(status)) {
    Fail(DbName() + " answered " + HttpFailure(*reply, status));
  } else {
    TakePage(*reply);
  }
}

void SatnogsDbFetch::TakePage(QNetworkReply& reply) {
  const QJsonDocument page = QJsonDocument::fromJson(reply.readAll());
  if (!page.isArray()) {
    TryAgain("an answer that is no JSON list");
    return;
  }
  // A good page resets the try count and the pause, so every page gets its full number of tries.
  tries_ = 0;
  pause_.StartOver();
  state_ = State::kTaking;
  const std::vector<FetchedFrame> frames = SatelliteFramesOf(page.array(), outcome_.counts);
  ++outcome_.counts.pages;
  outcome_.counts.frames += static_cast<long>(frames.size());
  // A sink returning false stops the fetch after this page, as Stop does; an empty page is not
  // handed to the sink.
  if (!frames.empty() && !sink_(frames)) stop_asked_ = true;
  if (!stop_asked_) Report();
  if (stop_asked_) {
    outcome_.stopped = true;
    Finish();
    return;
  }
  TakeNextLink(reply);
}

void SatnogsDbFetch::TakeNextLink(QNetworkReply& reply) {
  const std::optional<QByteArray> link = NextLinkOf(reply.rawHeader("Link"));
  // No next link means the last page has been taken, and the fetch ends without error.
  if (!link) {
    Finish();
    return;
  }
  // Resolving against the URL that answered keeps a relative link right even after a redirect.
  const QUrl next = reply.url().resolved(QUrl::fromEncoded(*link));
  if (!IsHttpOrHttps(next) || !SameOrigin(next, server_)) {
    Fail(DbName() + " named its next page on another server (" + OriginOf(next) + "), which is not asked");
    return;
  }
  page_ = WithoutUserInfo(next);
  ++page_number_;
  Ask();
}

void SatnogsDbFetch::TryAgain(const QString& failure) {
  // With 5 tries per page, failures one to four wait, the first saying "try 2 of 5", and the fifth
  // ends the fetch.
  if (++tries_ >= timing_.tries_per_page) {
    Fail(QString("page %1 of %2 failed %3 times, the last time with %4")
             .arg(page_number_)
             .arg(DbName())
             .arg(tries_)
             .arg(failure));
    return;
  }
  const int pause_ms = pause_.Take();
  Wait(pause_ms, QString("%1, asking for page %2 again in %3 (try %4 of %5)")
                     .arg(failure)
                     .arg(page_number_)
                     .arg(SecondsText(pause_ms))
                     .arg(tries_ + 1)
                     .arg(timing_.tries_per_page));
}

void SatnogsDbFetch::WaitOutRateLimit(QNetworkReply& reply) {
  const std::optional<std::int64_t> asked_ms = RetryAfterMs(reply.rawHeader("Retry-After"));
  // A readable Retry-After wins, otherwise the back-off pause is used. Either is capped, so
  // Retry-After 3600 with a cap of 60000 ms waits 60 s. A rate limit does not count as a try.
  const std::int64_t wait_ms = asked_ms ? *asked_ms : pause_.Take();
  const int pause_ms = static_cast<int>(std::min<std::int64_t>(wait_ms, timing_.longest_rate_limit_wait_ms));
  Wait(pause_ms, QString("the SatNOGS DB asks to slow down (HTTP 429), asking for page %1 again in %2")
                     .arg(page_number_)
                     .arg(SecondsText(pause_ms)));
}

void SatnogsDbFetch::Wait(int pause_ms, const QString& why) {
  // In the waiting state, Stop can cut the wait short, and Finish stops the timer.
  state_ = State::kWaiting;
  retry_.start(pause_ms);
  Report(ForMessages(why));
}

void SatnogsDbFetch::Fail(const QString& what) {
  // The error also says how many frames were already handed on, for example "; 250 frames fetched
  // before".
  outcome_.error = ForMessages(what) + "; " + Counted(outcome_.counts.frames, "frame") + " fetched before";
  Finish();
}

void SatnogsDbFetch::Finish() {
  // The kDone guard makes done run once even when Stop and an answer or a timer both lead here.
  // Stopping the timer keeps a pending retry from asking after the end.
  if (state_ == State::kDone) return;
  state_ = State::kDone;
  retry_.stop();
  if (done_) done_(outcome_);
}

QString SatnogsDbFetch::DbName() const { return "the SatNOGS DB at " + UrlForMessages(server_); }

void SatnogsDbFetch::Report(std::string waiting) {
  if (progress_) progress_(FetchProgress{outcome_.counts, std::move(waiting)});
}

// Text for a message: the token blotted out wherever a server repeated it,
// control bytes written out.
std::string SatnogsDbFetch::ForMessages(const QString& text) const {
  std::string message = text.toStdString();
  const std::string& token = access_.token;
  // An empty token is not searched for; every copy of a non-empty one is replaced.
  if (!token.empty()) {
    for (std::size_t at = message.find(token); at != std::string::npos; at = message.find(token, at)) {
      message.replace(at, token.size(), "<token>");
    }
  }
  return WithoutControlBytes(message);
}

}  // namespace zk5
