#pragma once

// Reception times: when a ground station received a frame, in milliseconds
// since 1970-01-01 00:00:00 UTC (leap seconds not counted), as timestamped
// KISS captures and frame exports carry them.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zk5 {

// A record or frame whose reception time nobody wrote down. Time 0 is a
// real moment (1970-01-01), so "unknown" has a value of its own.
inline constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

// Times a station can have received the satellite at: from 1990-01-01 up to
// 2100-01-01. A time outside is a clock far off or bytes that were never a
// time.
inline constexpr std::int64_t kEarliestReceptionMs = 631'152'000'000;
inline constexpr std::int64_t kLatestReceptionMs = 4'102'444'800'000;

constexpr std::int64_t PlausibleTimeOrUnknown(std::int64_t milliseconds) {
  return milliseconds >= kEarliestReceptionMs && milliseconds <= kLatestReceptionMs ? milliseconds : kUnknownTime;
}

// The moment a UTC calendar date and time of day names, or nullopt for a
// date or time that does not exist (month 13, February 30, hour 24, ...).
std::optional<std::int64_t> UtcMilliseconds(int year, int month, int day, int hour, int minute, int second);

// ISO 8601 in UTC with milliseconds: "2026-12-13T01:02:03.456Z". The time
// must be known; `date_time_separator` replaces the "T" where a reader
// prefers a blank.
std::string FormatUtcTime(std::int64_t milliseconds, char date_time_separator = 'T');

// The moment an ISO 8601 UTC text names, as a user writes it:
// "2026-12-13T01:02:03Z", or with milliseconds, "2026-12-13T01:02:03.456Z";
// nullopt for any other text or a time that does not exist.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

}  // namespace zk5
