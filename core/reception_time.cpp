/*
 * Converts between UTC calendar times and milliseconds since 1970, and formats and parses ISO 8601
 * text. UtcMilliseconds validates the fields, then uses DaysFromCivil. FormatUtcTime floors the
 * value into a day and a millisecond of the day, and turns the day back into a date with
 * CivilFromDays. ParseUtcTime checks the text against a fixed-width pattern, then hands its digit
 * fields to UtcMilliseconds.
 */
#include "core/reception_time.h"

#include <cstdio>

namespace zk5 {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerDay = 86'400 * kMsPerSecond;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and
// back: Howard Hinnant's era arithmetic (400-year eras of 146,097 days,
// years counted from March so that the leap day falls last).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // January and February count as the last months of the year before. Example for 1970-01-01: year
  // 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 4 x 146097 + 135080 -
  // 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 makes the division round toward minus infinity for negative years.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate CivilFromDays(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t day_of_era = days - era * 146'097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  // Months 0 to 9 counted from March are March to December. Months 10 and 11 are January and
  // February of the next year, hence the + 1 below.
  const int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  // Example: -1 ms gives a quotient of 0 and a remainder of -1, so day -1 and millisecond of the
  // day 86399999, which is 1969-12-31 23:59:59.999.
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The number the digits at text[at, at + count) write, or -1 when one of
// them is no digit.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // ParseUtcTime checks the length first, so the range always lies within the text.
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> UtcMilliseconds(int year, int month, int day, int hour, int minute, int second) {
  // The month is checked first because DaysInMonth indexes its table by month.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  const std::int64_t seconds_of_day = (hour * 60 + minute) * 60 + second;
  return DaysFromCivil(year, month, day) * kMsPerDay + seconds_of_day * kMsPerSecond;
}

std::string FormatUtcTime(std::int64_t milliseconds, char date_time_separator) {
  const std::int64_t days = FloorDivide(milliseconds, kMsPerDay);
  const std::int64_t ms_of_day = milliseconds - days * kMsPerDay;
  const CivilDate date = CivilFromDays(days);
  const auto seconds_of_day = static_cast<int>(ms_of_day / kMsPerSecond);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d%c%02d:%02d:%02d.%03dZ", static_cast<long long>(date.year),
                date.month, date.day, date_time_separator, seconds_of_day / 3600, seconds_of_day / 60 % 60,
                seconds_of_day % 60, static_cast<int>(ms_of_day % kMsPerSecond));
  return text;
}

}  // namespace zk5

namespace zk5 {

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
  constexpr std::string_view kSeconds = "0000-00-00T00:00:00Z";
  constexpr std::string_view kMilliseconds = "0000-00-00T00:00:00.000Z";
  // A 20-byte text is read as the seconds form. Any other length must match the 24-byte form.
  const std::string_view pattern = text.size() == kSeconds.size() ? kSeconds : kMilliseconds;
  if (text.size() != pattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '0' in the pattern stands for any byte, checked as a digit below. Every other byte, such
    // as '-', 'T', ':', '.' and 'Z', must match exactly.
    if (pattern[i] != '0' && text[i] != pattern[i]) return std::nullopt;
  }
  const int fields[] = {DigitsAt(text, 0, 4),  DigitsAt(text, 5, 2),  DigitsAt(text, 8, 2),
                        DigitsAt(text, 11, 2), DigitsAt(text, 14, 2), DigitsAt(text, 17, 2)};
  // Example: "2026-12-13T01:02:03.456Z" gives the fields 2026, 12, 13, 1, 2, 3 and 456 ms.
  const int milliseconds = pattern == kMilliseconds ? DigitsAt(text, 20, 3) : 0;
  for (const int field : fields) {
    if (field < 0) return std::nullopt;
  }
  if (milliseconds < 0) return std::nullopt;
  const auto time = UtcMilliseconds(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
  if (!time) return std::nullopt;
  return *time + milliseconds;
}

}  // namespace zk5
