/*
 * Tests QuotedText, which wraps outside text in double quotes. It escapes quotes and backslashes
 * with a backslash, writes control bytes as uppercase \xNN (including DEL and both bytes of a C1
 * control in UTF-8), and cuts text longer than `longest` bytes, adding "..." after the closing
 * quote. WithoutControlBytes escapes control bytes the same way but adds no quotes and keeps other
 * UTF-8 text.
 */
#include "core/quoted_text.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(QuotedText, ShowsOutsideTextWithoutLettingItAct) {
  struct Case {
    std::string text;
    std::size_t longest;
    std::string expected;
  };
  const Case cases[] = {
      {"bus sys voltage", kLongestQuote, R"("bus sys voltage")"},
      {"\x1b]0;owned\x07", kLongestQuote, R"("\x1B]0;owned\x07")"},
      {"a\"b\\c", kLongestQuote, R"("a\"b\\c")"},
      {"line\r\n", kLongestQuote, R"("line\x0D\x0A")"},
      {"\xC2\x9B"
       "2J",
       kLongestQuote, R"("\xC2\x9B2J")"},  // a C1 control in UTF-8
      {std::string(1'000'000, 'x'), 4, R"("xxxx"...)"},
      {"abcd", 4, R"("abcd")"},
      {"", 4, R"("")"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedText(c.text, c.longest), c.expected) << c.expected;
}

TEST(WithoutControlBytes, KeepsNamesAndPathsAndEscapesControls) {
  EXPECT_EQ(WithoutControlBytes("/home/ann/Pässe/pass.kss could not be opened"),
            "/home/ann/Pässe/pass.kss could not be opened");
  // The length of 8 keeps the NUL byte in the string, where the literal alone would end at it.
  EXPECT_EQ(WithoutControlBytes(std::string("a\x1b[2J\0b\x7f", 8)), R"(a\x1B[2J\x00b\x7F)");
}

}  // namespace
}  // namespace zk5
