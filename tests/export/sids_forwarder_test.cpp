#include "export/sids_forwarder.h"

#include <gtest/gtest.h>

#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

const SidsSettings kStation{"http://127.0.0.1:1/api/telemetry/", "99999", "DK0XY", "8.95564E", "49.73145N"};

// The forwarder, or why there is none: the settings come first, then the
// queue (held by another forwarder, or a folder that cannot be made).
TEST(OpenSidsForwarder, GivesTheForwarderOrWhyItCannotBeOpened) {
  fixtures::TempDir dir;
  SidsSettings unfit = kStation;
  unfit.latitude = "north";
  const std::string file = dir.Write("file", "");
  const OpenedSidsForwarder first = OpenSidsForwarder(kStation, dir.PathOf("queue"));
  ASSERT_NE(first.forwarder, nullptr);
  EXPECT_EQ(first.problem.settings, "");
  EXPECT_EQ(first.problem.queue, "");

  const struct {
    SidsSettings settings;
    std::string folder;
    std::string settings_problem;
    std::string queue_problem;
    std::string window_text;
  } cases[] = {
      {unfit, dir.PathOf("other"), "LATITUDE must look like 49.73145N", "",
       "not forwarded: LATITUDE must look like 49.73145N in conf.ini"},
      {kStation, dir.PathOf("queue"), "", "is in use by another run",
       "not forwarded: the queue in " + dir.PathOf("queue") + " is in use by another run"},
      {kStation, file + "/queue", "", "cannot be written",
       "not forwarded: the queue in " + file + "/queue cannot be written"},
  };
  for (const auto& c : cases) {
    const OpenedSidsForwarder opened = OpenSidsForwarder(c.settings, c.folder);
    EXPECT_EQ(opened.forwarder, nullptr) << c.window_text;
    EXPECT_EQ(opened.problem.settings, c.settings_problem);
    EXPECT_EQ(opened.problem.queue, c.queue_problem);
    EXPECT_EQ(NotForwardedText(opened.problem, c.folder).toStdString(), c.window_text);
  }
}

}  // namespace
}  // namespace zk5
