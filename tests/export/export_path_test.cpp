/*
 * Tests how export names come from an input path. ExportPath replaces everything from the first
 * dot of the file name with the extension and leaves dots in folder names alone.
 * ExportPathOutsideBatch also avoids any name of a file in the batch.
 */
#include "export/export_path.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixtures.h"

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
  // For example, D:\sat\pass.1.txt with ".csv" gives D:\sat\pass.csv, while C:\data.old keeps its
  // dot because it is a folder.
  for (const auto& [input, extension, expected] : cases) {
    EXPECT_EQ(ExportPath(input, extension), expected) << input;
  }
}

// A SatNOGS export is a "*.csv" itself, and a hex-text capture may be named
// anything: no export may take the name of a file it was made from.
TEST(ExportPathOutsideBatch, NeverNamesAFileOfTheBatch) {
  // These files exist so that clashes can be checked against real files.
  fixtures::TempDir dir;
  for (const char* name : {"pass.csv", "pass_times.csv", "pass.tlm", "pass.kss", "other.csv", "other_table.csv"})
    dir.Write(name, "");
  struct Case {
    std::string input;
    std::vector<std::string> batch;
    const char* extension;
    const char* what;
    std::string expected;
  };
  // A clash inserts "_" and the given word before the extension, as in pass_table.csv, and adds 2
  // when that name is taken by the batch too, as in other_table2.csv. An existing file outside the
  // batch may be replaced. "./pass.csv" is recognised as the batch's pass.csv.
  const Case cases[] = {
      {"pass.csv", {"pass.csv"}, ".csv", "table", "pass_table.csv"},
      {"pass.csv", {"pass.csv"}, "_times.csv", "table", "pass_times.csv"},
      {"pass.kss", {"pass.kss", "pass_times.csv"}, "_times.csv", "table", "pass_table_times.csv"},
      {"pass.tlm", {"pass.tlm"}, ".tlm", "report", "pass_report.tlm"},
      {"pass.tlm", {"pass.tlm"}, ".csv", "table", "pass.csv"},  // pass.csv is no file of this batch
      {"pass.kss", {"pass.csv", "pass.kss"}, ".csv", "table", "pass_table.csv"},
      {"other.csv", {"other.csv", "other_table.csv"}, ".csv", "table", "other_table2.csv"},
      {"./pass.csv", {"pass.csv"}, ".csv", "table", "./pass_table.csv"},  // the same file, spelled otherwise
  };
  const std::filesystem::path working_folder = std::filesystem::current_path();
  // The inputs are relative, so they are resolved in the temporary folder, and the previous folder
  // is restored afterwards.
  std::filesystem::current_path(dir.PathOf(""));
  for (const Case& c : cases) {
    EXPECT_EQ(ExportPathOutsideBatch({c.input, c.batch}, c.extension, c.what), c.expected) << c.input << c.extension;
  }
  std::filesystem::current_path(working_folder);
}

}  // namespace
}  // namespace zk5
