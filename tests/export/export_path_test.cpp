#include "export/export_path.h"

#include <gtest/gtest.h>

namespace zk5 {
namespace {

TEST(ExportPath, CutsAtTheFirstDotOfTheFileName) {
  struct Case {
    const char* input;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {R"(D:\sat\pass_0412.kss)", ".csv", R"(D:\sat\pass_0412.csv)"},
      {R"(D:\sat\pass.1.txt)", ".csv", R"(D:\sat\pass.csv)"},
      {R"(D:\sat\2015-02-14 morning.kss)", ".csv", R"(D:\sat\2015-02-14 morning.csv)"},
      {R"(D:\sat\pass_0412.kss)", ".tlm", R"(D:\sat\pass_0412.tlm)"},
      {R"(C:\data.old\pass.kss)", ".csv", R"(C:\data.old\pass.csv)"},
      {"/home/ann/data.old/pass0412", ".csv", "/home/ann/data.old/pass0412.csv"},
      {"/home/ann/passes/pass.1.kss", ".tlm", "/home/ann/passes/pass.tlm"},
      {"pass.kss", ".csv", "pass.csv"},
      {"pass", ".csv", "pass.csv"},
  };
  for (const auto& [input, extension, expected] : cases) {
    EXPECT_EQ(ExportPath(input, extension), expected) << input;
  }
}

}  // namespace
}  // namespace zk5
