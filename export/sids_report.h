#pragma once

// Frames forwarded to a telemetry database by the Simple Downlink Share
// Convention (SIDS): an HTTP POST a frame, its body form-encoded:
//
//   noradID=99999&source=DK0XY&timestamp=2026-12-13T10%3A21%3A33.560Z&frame=A8...
//   &locator=longLat&longitude=8.95564E&latitude=49.73145N
//
// The settings come from conf.ini beside the program, under the keys below
// (read and written by settings/forwarding_settings.h):
//
//   SIDS_URL  = https://db.satnogs.org/api/telemetry/
//   NORAD_ID  = 99999
//   CALLSIGN  = DK0XY
//   LONGITUDE = 8.95564E     degrees, then E or W
//   LATITUDE  = 49.73145N    degrees, then N or S

#include <optional>
#include <string>
#include <string_view>

#include "export/frame_queue.h"

namespace zk5 {

inline constexpr std::string_view kSatnogsTelemetryUrl = "https://db.satnogs.org/api/telemetry/";

struct SidsSettings {
  std::string url;
  std::string norad_id;
  std::string callsign;
  std::string longitude;
  std::string latitude;

  bool operator==(const SidsSettings&) const = default;
};

// The conf.ini keys of the settings, in the order of SidsSettings' members.
inline constexpr std::string_view kSidsUrlKey = "SIDS_URL";
inline constexpr std::string_view kNoradIdKey = "NORAD_ID";
inline constexpr std::string_view kCallsignKey = "CALLSIGN";
inline constexpr std::string_view kLongitudeKey = "LONGITUDE";
inline constexpr std::string_view kLatitudeKey = "LATITUDE";

// What keeps the settings from being used, said for the user ("CALLSIGN is
// missing", "LONGITUDE must look like 8.95564E"); nullopt when they are fit
// to forward with. Nothing is sent without a callsign and a location.
std::optional<std::string> SidsSettingsProblem(const SidsSettings& settings);

// The form-encoded body of the POST forwarding `frame`.
std::string SidsFormBody(const SidsSettings& settings, const QueuedFrame& frame);

// `text` for a form body: letters, digits and -._~ as they are, every other
// byte as %XX.
std::string FormEncode(std::string_view text);

}  // namespace zk5
