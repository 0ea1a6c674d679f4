#include "settings/tnc_link_settings.h"

#include <charconv>

namespace zk5 {
namespace {

void ReadNumber(const std::vector<ConfigurationSetting>& settings, std::string_view key, int low, int high,
                int& number) {
  const std::optional<std::string> text = LastValueOf(settings, key);
  if (!text) return;
  int value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error == std::errc() && end == text->data() + text->size() && value >= low && value <= high) number = value;
}

void ReadText(const std::vector<ConfigurationSetting>& settings, std::string_view key, std::string& text) {
  if (const std::optional<std::string> value = LastValueOf(settings, key); value && !value->empty()) text = *value;
}

}  // namespace

TncAddress TncAddressFrom(const std::vector<ConfigurationSetting>& settings) {
  TncAddress address;
  if (EqualsIgnoringCase(LastValueOf(settings, "TNC_LINK").value_or(""), "SERIAL")) {
    address.kind = TncAddress::Kind::kSerial;
  }
  ReadText(settings, "TNC_HOST", address.host);
  ReadNumber(settings, "TNC_PORT", 1, 65535, address.port);
  ReadText(settings, "TNC_DEVICE", address.device);
  ReadNumber(settings, "TNC_BAUD", 1, 100'000'000, address.baud);
  return address;
}

std::vector<ConfigurationSetting> ConfigurationOf(const TncAddress& address) {
  return {{"TNC_LINK", address.kind == TncAddress::Kind::kSerial ? "SERIAL" : "TCP"},
          {"TNC_HOST", address.host},
          {"TNC_PORT", std::to_string(address.port)},
          {"TNC_DEVICE", address.device},
          {"TNC_BAUD", std::to_string(address.baud)}};
}

}  // namespace zk5
