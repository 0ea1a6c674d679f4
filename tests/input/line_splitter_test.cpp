#include "input/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk5 {
namespace {

// The lines of a text fed in two blocks cut at `cut`.
std::vector<std::string> SplitAt(const std::string& text, std::size_t cut) {
  std::vector<std::string> lines;
  auto collect = [&](std::string_view line, bool cut) {
    EXPECT_FALSE(cut);
    lines.emplace_back(line);
  };
  LineSplitter splitter;
  splitter.Feed(std::string_view(text).substr(0, cut), collect);
  splitter.Feed(std::string_view(text).substr(cut), collect);
  splitter.Finish(collect);
  return lines;
}

TEST(LineSplitter, LineEndsWhereverTheBlocksAreCut) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\n\rcd", {"ab", "", "cd"}},
      {"ab\r\r\ncd", {"ab", "", "cd"}},

      {"\r\n\r\n", {"", ""}},
      {"", {}},
      {"abc", {"abc"}},
  };
  for (const Case& test : cases) {
    for (std::size_t cut = 0; cut <= test.text.size(); ++cut) {
      EXPECT_EQ(SplitAt(test.text, cut), test.lines) << testing::PrintToString(test.text) << " cut at " << cut;
    }
  }
}

TEST(LineSplitter, LongLinesAreCutAfterTheirLeadingBlanks) {
  constexpr std::size_t kMax = LineSplitter::kMaxLineBytes;
  struct Case {
    std::string name;
    std::string text;
    std::string line;
    bool cut;
  };
  const Case cases[] = {
      {"one byte too long", std::string(kMax + 1, 'A') + "\n", std::string(kMax, 'A'), true},
      {"exactly the limit", std::string(kMax, 'A') + "\n", std::string(kMax, 'A'), false},
      {"long leading blanks", std::string(3 * kMax, ' ') + "ab\n", "ab", false},
      {"long trailing blanks", "ab" + std::string(3 * kMax, ' ') + "\r\nc", "ab" + std::string(kMax - 2, ' '), false},
      {"10 MB without a line end", std::string(10 << 20, '7'), std::string(kMax, '7'), true},
  };
  for (const Case& test : cases) {
    for (const std::size_t block : {std::size_t{4096}, kMax + 1, test.text.size()}) {
      std::vector<std::pair<std::string, bool>> lines;
      auto collect = [&](std::string_view line, bool cut) { lines.emplace_back(line, cut); };
      LineSplitter splitter;
      for (std::size_t at = 0; at < test.text.size(); at += block) {
        splitter.Feed(std::string_view(test.text).substr(at, block), collect);
      }
      splitter.Finish(collect);
      ASSERT_FALSE(lines.empty()) << test.name;
      // Leading blanks may or may not be handed on: every reader trims them.
      const std::string& line = lines[0].first;
      const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
      EXPECT_TRUE(trimmed == test.line) << test.name << ", blocks of " << block << ": " << trimmed.size() << " bytes";
      EXPECT_EQ(lines[0].second, test.cut) << test.name << ", blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace zk5
