/*
 * Checks the configuration reader and writer against files in a temporary folder. Reading keeps
 * only `key=value` lines, in file order, with keys upper-cased and both sides trimmed, and
 * LastValueOf picks the last value of a key. Writing replaces the last line of each given key,
 * appends keys that are absent, and keeps every other line and its line end.
 */
#include "input/configuration_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Reads raw bytes in binary mode, so `\r\n` line ends reach the comparison unchanged.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ConfigurationFile, ReadsSettingsInFileOrderAndTheLastLineWins) {
  TempDir dir;
  // Of the five lines, only two count: a `#` comment is skipped even when it holds `=`, and so are
  // an empty line and a line without `=`.
  const std::string path = dir.Write("conf.ini", "#a comment=1\r\ntnc_host = Example.org \r\n\r\nnoise\r\nTNC_HOST=b\r\n");
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(path);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[0].key, "TNC_HOST");
  EXPECT_EQ(settings[0].value, "Example.org");  // the value keeps its case
  EXPECT_EQ(LastValueOf(settings, "TNC_HOST"), "b");
  EXPECT_EQ(LastValueOf(settings, "TNC_PORT"), std::nullopt);
  EXPECT_TRUE(ReadConfigurationFile(dir.PathOf("missing.ini")).empty());
}

TEST(ConfigurationFile, WritingSettingsKeepsEveryOtherLine) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      // The last line of a key is replaced; comments, unknown keys and the line ends stay.
      {"# station\r\nIMAGE_PATH=/snaps/\r\ntnc_port = 1\r\nTNC_PORT=2\r\n",
       "# station\r\nIMAGE_PATH=/snaps/\r\ntnc_port = 1\r\nTNC_PORT=8100\r\nTNC_HOST=::1\r\n"},
      {"", "TNC_PORT=8100\nTNC_HOST=::1\n"},
      {"SCREENSHOT=no", "SCREENSHOT=no\nTNC_PORT=8100\nTNC_HOST=::1\n"},
  };
  for (const Case& test : cases) {
    TempDir dir;
    const std::string path = dir.Write("conf.ini", test.before);
    // In the first case TNC_PORT's last line becomes `8100`, and TNC_HOST, absent, is appended
    // with the file's `\r\n`. A file without a final line end first gets `\n`.
    ASSERT_TRUE(WriteConfigurationSettings(path, {{"TNC_PORT", "8100"}, {"TNC_HOST", "::1"}}));
    EXPECT_EQ(Contents(path), test.after) << test.before;
  }
}

TEST(ConfigurationFile, FileInAMissingFolderIsNotWritten) {
  TempDir dir;
  // The writer does not create the folder; it returns false instead.
  EXPECT_FALSE(WriteConfigurationSettings(dir.PathOf("no-such-folder/conf.ini"), {{"TNC_PORT", "1"}}));
}

}  // namespace
}  // namespace zk5
