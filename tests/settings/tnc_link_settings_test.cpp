#include "settings/tnc_link_settings.h"

#include <gtest/gtest.h>

#include "tests/settings/conf_ini_fixture.h"

namespace zk5 {
namespace {

using fixtures::SettingsOfLine;
using fixtures::WriteIntoConfIni;

constexpr TncAddress::Kind kTcp = TncAddress::Kind::kTcp;
constexpr TncAddress::Kind kSerial = TncAddress::Kind::kSerial;

TEST(TncAddressFrom, UnfitValuesLeaveTheirDefault) {
  const struct {
    const char* line;
    TncAddress address;
  } cases[] = {
      {"", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_LINK = serial", {kSerial, "127.0.0.1", 8001, "", 9600}},
      {"TNC_LINK = SERIAL2", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_LINK = TCP", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"tnc_host = Example.org", {kTcp, "Example.org", 8001, "", 9600}},
      {"TNC_HOST =", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = 8100", {kTcp, "127.0.0.1", 8100, "", 9600}},
      {"TNC_PORT = 65535", {kTcp, "127.0.0.1", 65535, "", 9600}},
      {"TNC_PORT = 1", {kTcp, "127.0.0.1", 1, "", 9600}},
      {"TNC_PORT = 0", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = 65536", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = -1", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = +80", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = 80x", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT = 99999999999", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_PORT =", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_DEVICE = /dev/ttyUSB0", {kTcp, "127.0.0.1", 8001, "/dev/ttyUSB0", 9600}},
      {"TNC_BAUD = 100000000", {kTcp, "127.0.0.1", 8001, "", 100'000'000}},
      {"TNC_BAUD = 100000001", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_BAUD = 0", {kTcp, "127.0.0.1", 8001, "", 9600}},
      {"TNC_BAUD = 9600 Bd", {kTcp, "127.0.0.1", 8001, "", 9600}},
  };
  for (const auto& c : cases) EXPECT_EQ(TncAddressFrom(SettingsOfLine(c.line)), c.address) << c.line;
}

TEST(TncAddressFrom, TheLastLineOfAKeyWins) {
  EXPECT_EQ(TncAddressFrom({{"TNC_PORT", "8100"}, {"TNC_PORT", "8001x"}}).port, 8001);
  EXPECT_EQ(TncAddressFrom({{"TNC_PORT", "8001x"}, {"TNC_PORT", "8100"}}).port, 8100);
}

TEST(TncAddressSettings, WrittenAfterTheOtherLinesAndReadBack) {
  const struct {
    TncAddress address;
    std::string lines;
  } cases[] = {
      {{kTcp, "127.0.0.1", 8001, "", 9600},
       "TNC_LINK=TCP\nTNC_HOST=127.0.0.1\nTNC_PORT=8001\nTNC_DEVICE=\nTNC_BAUD=9600\n"},
      {{kTcp, "::1", 8100, "", 9600}, "TNC_LINK=TCP\nTNC_HOST=::1\nTNC_PORT=8100\nTNC_DEVICE=\nTNC_BAUD=9600\n"},
      {{kSerial, "127.0.0.1", 8001, "/dev/ttyUSB0", 1200},
       "TNC_LINK=SERIAL\nTNC_HOST=127.0.0.1\nTNC_PORT=8001\nTNC_DEVICE=/dev/ttyUSB0\nTNC_BAUD=1200\n"},
  };
  for (const auto& c : cases) {
    const fixtures::WrittenConfIni conf = WriteIntoConfIni(ConfigurationOf(c.address));
    EXPECT_EQ(conf.bytes, fixtures::kOtherLines + c.lines);
    EXPECT_EQ(TncAddressFrom(conf.settings), c.address) << c.lines;
  }
}

}  // namespace
}  // namespace zk5
