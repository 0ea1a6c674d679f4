#include "input/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk5 {
namespace {

// The lines of a text fed in two blocks cut at `cut`.
std::vector<std::string> SplitAt(const std::string& text, std::size_t cut) {
  std::vector<std::string> lines;
  auto collect = [&](std::string_view line) { lines.emplace_back(line); };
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

}  // namespace
}  // namespace zk5
