#pragma once

// The real InfluxDB server of tools/peers for one test, in the test's folder:
// started, and every query answered.

#include <gtest/gtest.h>

#include "tests/input/input_fixtures.h"
#include "tools/peers/influx_server.h"

namespace zk5::fixtures {

class InfluxServer : public peers::InfluxServer {
 public:
  explicit InfluxServer(const TempDir& dir) : peers::InfluxServer(dir.PathOf("influxdb")) {
    EXPECT_TRUE(Start()) << "influxd is installed by scripts/setup --tests\n" << Log().toStdString();
  }

  // Runs an InfluxQL statement against the database; its "results" answer.
  QJsonObject Query(const QString& database, const QString& statement) {
    const Answer answer = peers::InfluxServer::Query(database, statement);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.results;
  }

  // The rows of a SELECT, each column by name.
  std::vector<QJsonObject> Rows(const QString& database, const QString& select) {
    return RowsOf(Query(database, select));
  }
};

}  // namespace zk5::fixtures
