// KISS captures written by direwolf's kissutil and by the npm package
// utils-for-aprs (see tests/input/external/README.md): our deframing,
// unescaping and callsign filter must agree with independent encoders.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "input/telemetry_session.h"
#include "tests/input/input_fixtures.h"

namespace zk5 {
namespace {

const std::string kExternalDir = std::string(ZK5_SOURCE_DIR) + "/tests/input/external/";

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ExternalKissCaptures, AcceptEveryFrameFromTheSatelliteAndNothingElse) {
  for (const std::string name : {"direwolf", "utils_for_aprs"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> expected = Lines(kExternalDir + name + ".frames");
    ASSERT_EQ(expected.size(), 4u);

    TelemetrySession session;
    fixtures::RecordingListener listener;
    const BatchOutcome outcome = session.LoadCaptureBatch(CaptureKind::kKiss, {kExternalDir + name + ".kss"}, listener);
    EXPECT_TRUE(outcome.unopened.empty());

    ASSERT_EQ(listener.accepted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(listener.accepted[i].log_line, expected[i]) << "frame " << i;
      EXPECT_EQ(listener.accepted[i].count, static_cast<int>(expected[i].size() / 3) + 2);
    }
    EXPECT_EQ(session.Store().RecordCount(), 2);  // two of the frames have the housekeeping length
  }
}

}  // namespace
}  // namespace zk5
