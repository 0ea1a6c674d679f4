// The example Grafana dashboard in docs/ asks only for fields the InfluxDB
// lines hold.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/channel_table.h"
#include "export/influx_lines.h"

namespace zk5 {
namespace {

TEST(GrafanaDashboard, EveryQueriedFieldIsAChannelOfTheMeasurement) {
  QFile file(ZK5_SOURCE_DIR "/docs/grafana-dashboard.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonParseError error;
  // A file that is not valid JSON gives an empty object here, so the parse error is checked next
  // and its text is shown on failure.
  const QJsonObject dashboard = QJsonDocument::fromJson(file.readAll(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

  // Each query must begin SELECT mean("field") FROM "measurement" followed by a blank. Capture 1
  // is the field and capture 2 the measurement, and any query shaped otherwise fails the assertion
  // rather than being skipped.
  static const QRegularExpression kSelect(R"re(^SELECT mean\("([^"]+)"\) FROM "([^"]+)" )re");
  int queries = 0;
  for (const QJsonValue& panel : dashboard["panels"].toArray()) {
    for (const QJsonValue& target : panel["targets"].toArray()) {
      const QRegularExpressionMatch match = kSelect.match(target["query"].toString());
      ASSERT_TRUE(match.hasMatch()) << target["query"].toString().toStdString();
      EXPECT_EQ(match.captured(2).toStdString(), kInfluxMeasurement);
      const std::string field = match.captured(1).toStdString();
      // The captured name is compared with the channel's name as it stands, blanks included, not
      // with its escaped line-protocol key.
      EXPECT_TRUE(std::any_of(ChannelTable.begin(), ChannelTable.end(),
                              [&](const Channel& channel) { return channel.name == field; }))
          << field;
      ++queries;
    }
  }
  // Keeps a dashboard with no panels or targets from passing without checking anything.
  EXPECT_GT(queries, 0);
}

}  // namespace
}  // namespace zk5
