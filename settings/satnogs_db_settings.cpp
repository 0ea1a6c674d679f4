#include "settings/satnogs_db_settings.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>

#include "core/quoted_text.h"
#include "export/sids_report.h"
#include "input/http_client.h"

namespace zk5 {
namespace {

bool IsNumber(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const char* SatnogsDbTokenFromEnvironment() { return std::getenv(kSatnogsDbTokenVariable); }

SatnogsDbAccess SatnogsDbAccessFrom(const std::vector<ConfigurationSetting>& settings, const char* environment_token) {
  const bool token_in_environment = environment_token != nullptr && *environment_token != '\0';
  return {LastValueOf(settings, kSatnogsDbUrlKey).value_or(std::string(kSatnogsDbDefaultUrl)),
          LastValueOf(settings, kNoradIdKey).value_or(""),
          token_in_environment ? environment_token : LastValueOf(settings, kSatnogsDbTokenKey).value_or("")};
}

std::optional<std::string> SatnogsDbAccessProblem(const SatnogsDbAccess& access) {
  const QUrl url(QString::fromStdString(access.url));
  if (!IsHttpOrHttps(url)) {
    return std::string(kSatnogsDbUrlKey) +
           " must be an http or https URL: " + WithoutControlBytes(UrlForMessages(url).toStdString());
  }
  if (access.norad_id.empty()) return std::string(kNoradIdKey) + " is missing";
  if (!IsNumber(access.norad_id)) {
    return std::string(kNoradIdKey) + " must be a number such as 99999, not " + QuotedText(access.norad_id);
  }
  if (access.token.empty()) {
    return "no SatNOGS DB API token: set the environment variable " + std::string(kSatnogsDbTokenVariable) + " or " +
           std::string(kSatnogsDbTokenKey) + " in conf.ini";
  }
  return std::nullopt;
}

}  // namespace zk5
