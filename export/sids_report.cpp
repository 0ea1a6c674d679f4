/*
 * Checks SIDS settings and builds the form-encoded POST body for one queued frame.
 * SidsSettingsProblem stops at the first problem it meets: a missing key in member order, then the
 * URL scheme, the NORAD number and the two coordinates, each matched whole by a regular
 * expression. SidsFormBody lays out seven fields in a fixed order and passes each value through
 * FormEncode.
 */
#include "export/sids_report.h"

#include <array>
#include <regex>
#include <utility>

#include "core/reception_time.h"

namespace zk5 {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A coordinate in the convention's form: degrees with an optional fraction,
// then the hemisphere's letter.
bool IsCoordinate(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }

// Degrees run 0 to 180: 180 takes only zero fractions, 100 to 179 and 0 to 99 any fraction. For
// example 180.0E and 8.95564E pass, while 180.5E, 181E and 8.9e fail.
constexpr const char* kLongitudePattern = R"((180(\.0+)?|1[0-7][0-9](\.[0-9]+)?|[0-9]{1,2}(\.[0-9]+)?)[EW])";
// Degrees run 0 to 90 with at most two digits: 90.0N and 49.73145N pass, while 90.1N, 91N and 049N
// fail.
constexpr const char* kLatitudePattern = R"((90(\.0+)?|[0-8]?[0-9](\.[0-9]+)?)[NS])";

}  // namespace

std::optional<std::string> SidsSettingsProblem(const SidsSettings& settings) {
  const std::array<std::pair<std::string_view, const std::string*>, 5> required{{{kSidsUrlKey, &settings.url},
                                                                                  {kNoradIdKey, &settings.norad_id},
                                                                                  {kCallsignKey, &settings.callsign},
                                                                                  {kLongitudeKey, &settings.longitude},
                                                                                  {kLatitudeKey, &settings.latitude}}};
  for (const auto& [key, value] : required) {
    if (value->empty()) return std::string(key) + " is missing";
  }
  if (!settings.url.starts_with("https://") && !settings.url.starts_with("http://"))
    return "SIDS_URL must begin with https:// or http://";
  // Only one to nine digits pass; a sign, a blank or a tenth digit fails.
  if (!std::regex_match(settings.norad_id, std::regex("[0-9]{1,9}"))) return "NORAD_ID must be a number";
  if (!IsCoordinate(settings.longitude, kLongitudePattern)) return "LONGITUDE must look like 8.95564E";
  if (!IsCoordinate(settings.latitude, kLatitudePattern)) return "LATITUDE must look like 49.73145N";
  return std::nullopt;
}

std::string FormEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      // High nibble first: a blank, 0x20, becomes %20, and a byte above 0x7F becomes two
      // upper-case digits as well.
      encoded += kDigits[byte >> 4];
      encoded += kDigits[byte & 0x0F];
    }
  }
  return encoded;
}

std::string SidsFormBody(const SidsSettings& settings, const QueuedFrame& frame) {
  const std::array<std::pair<std::string_view, std::string>, 7> fields{{
      {"noradID", settings.norad_id},
      {"source", settings.callsign},
      {"timestamp", FormatUtcTime(frame.received_ms)},
      {"frame", frame.hex},
      {"locator", "longLat"},
      {"longitude", settings.longitude},
      {"latitude", settings.latitude},
  }};
  std::string body;
  for (const auto& [name, value] : fields) {
    // Every field name is non-empty, so the body is non-empty after the first field, and every
    // later field is preceded by '&'.
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += FormEncode(value);
  }
  return body;
}

}  // namespace zk5
