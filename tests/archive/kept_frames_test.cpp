#include "archive/kept_frames.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "input/satnogs_export.h"

namespace zk5 {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Against the rule as a SatNOGS batch keeps it, with every kept frame
// remembered: the same answers over a long run of frames that repeat
// within and beyond ten minutes.
TEST(KeptFrames, KeepsWhatTheSatnogsRuleKeeps) {
  std::mt19937 random(7);
  KeptFrames kept;
  std::map<std::string, std::int64_t> last_kept;
  std::int64_t time = 1'000'000'000'000;
  int left_out = 0;
  for (int i = 0; i < 20000; ++i) {
    time += static_cast<std::int64_t>(random() % 90'000);
    const std::string bytes = "frame " + std::to_string(random() % 40);
    const auto last = last_kept.find(bytes);
    const bool repeat = last != last_kept.end() && time - last->second <= kDuplicateWindowMs;
    if (!repeat) last_kept[bytes] = time;
    const std::optional<int> tag = kept.Repeated(Bytes(bytes), time, i);
    ASSERT_EQ(tag.has_value(), repeat) << i;
    left_out += repeat ? 1 : 0;
  }
  EXPECT_GT(left_out, 1000);
  EXPECT_LT(left_out, 19000);
}

TEST(KeptFrames, TheRepeatNamesTheKeptFrame) {
  KeptFrames kept;
  const std::int64_t t = 1'000'000'000'000;
  EXPECT_EQ(kept.Repeated(Bytes("a"), t, 1), std::nullopt);
  EXPECT_EQ(kept.Repeated(Bytes("b"), t, 2), std::nullopt);
  EXPECT_EQ(kept.Repeated(Bytes("a"), t + kDuplicateWindowMs, 3), 1);  // exactly ten minutes: the same frame
  EXPECT_EQ(kept.Repeated(Bytes("a"), t + kDuplicateWindowMs + 1, 4), std::nullopt);  // measured from the kept one
  EXPECT_EQ(kept.Repeated(Bytes("a"), t + kDuplicateWindowMs + 2, 5), 4);
}

}  // namespace
}  // namespace zk5
