#pragma once

// The SatNOGS DB the satellite's frames are fetched from
// (input/satnogs_db_fetch.h), as conf.ini names it:
//
//   SATNOGS_DB_URL   = https://db.satnogs.org   (this one unless given)
//   NORAD_ID         = 99999                    (the key the SIDS settings read)
//   SATNOGS_DB_TOKEN = 0123456789abcdef...      (the DB's API token)
//
// The environment variable ZABRELK5_SATNOGS_DB_TOKEN, when set and not
// empty, gives the token instead of conf.ini. The program never writes
// these keys: the token stays where the user put it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/configuration_file.h"
#include "input/satnogs_db_fetch.h"

namespace zk5 {

inline constexpr std::string_view kSatnogsDbUrlKey = "SATNOGS_DB_URL";
inline constexpr std::string_view kSatnogsDbTokenKey = "SATNOGS_DB_TOKEN";
inline constexpr char kSatnogsDbTokenVariable[] = "ZABRELK5_SATNOGS_DB_TOKEN";

// The variable's value; nullptr when it is not set.
const char* SatnogsDbTokenFromEnvironment();

// The settings conf.ini holds, the token `environment_token` unless that is
// null or empty; missing ones are empty, the URL the SatNOGS DB's unless given.
SatnogsDbAccess SatnogsDbAccessFrom(const std::vector<ConfigurationSetting>& settings, const char* environment_token);

// What keeps the settings from being used, said for the user ("NORAD_ID is
// missing", "SATNOGS_DB_URL must be an http or https URL: ftp://host", the
// URL named without user name and password); nullopt when they are fit to
// fetch with. Never the token.
std::optional<std::string> SatnogsDbAccessProblem(const SatnogsDbAccess& access);

}  // namespace zk5
