#include "settings/satnogs_db_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zk5 {
namespace {

TEST(SatnogsDbAccessFrom, ConfIniWithTheTokenFromTheEnvironmentFirst) {
  const std::vector<ConfigurationSetting> full = {
      {"SATNOGS_DB_URL", "http://db.example.org:8000"}, {"NORAD_ID", "99999"}, {"SATNOGS_DB_TOKEN", "from-conf"}};
  const struct {
    const char* name;
    std::vector<ConfigurationSetting> settings;
    const char* environment_token;
    SatnogsDbAccess access;
  } cases[] = {
      {"nothing", {}, nullptr, {"https://db.satnogs.org", "", ""}},
      {"conf.ini", full, nullptr, {"http://db.example.org:8000", "99999", "from-conf"}},
      {"environment", full, "from-environment", {"http://db.example.org:8000", "99999", "from-environment"}},
      {"environment empty", full, "", {"http://db.example.org:8000", "99999", "from-conf"}},
      {"environment alone",
       {{"NORAD_ID", "99999"}},
       "from-environment",
       {"https://db.satnogs.org", "99999", "from-environment"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SatnogsDbAccessFrom(c.settings, c.environment_token), c.access) << c.name;
}

TEST(SatnogsDbAccessProblem, SaysWhatIsMissingOrWrongWithoutTheToken) {
  const struct {
    SatnogsDbAccess access;
    std::optional<std::string> problem;
  } cases[] = {
      {{"https://db.satnogs.org", "99999", "secret-token"}, std::nullopt},
      {{"http://127.0.0.1:8000/db/", "99999", "secret-token"}, std::nullopt},
      {{"ftp://ann:secret-token@db.example.org/", "99999", "secret-token"},
       "SATNOGS_DB_URL must be an http or https URL: ftp://db.example.org/"},
      {{"db.satnogs.org", "99999", "secret-token"}, "SATNOGS_DB_URL must be an http or https URL: db.satnogs.org"},
      {{"https://db.satnogs.org", "", "secret-token"}, "NORAD_ID is missing"},
      {{"https://db.satnogs.org", "99999&x=1", "secret-token"},
       "NORAD_ID must be a number such as 99999, not \"99999&x=1\""},
      {{"https://db.satnogs.org", "99999", ""},
       "no SatNOGS DB API token: set the environment variable ZABRELK5_SATNOGS_DB_TOKEN or SATNOGS_DB_TOKEN in "
       "conf.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(SatnogsDbAccessProblem(c.access), c.problem) << c.access.url;
}

}  // namespace
}  // namespace zk5
