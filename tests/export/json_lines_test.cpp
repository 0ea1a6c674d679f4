#include "export/json_lines.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>

namespace zk5 {
namespace {

TEST(AppendJsonRecord, EveryNumberReadsBackAsTheSameDouble) {
  TelemetryRecord record;
  const double samples[] = {0.1 + 0.2, -68.1,  23.090000000000003, 500.24086200000005, 65535, -0.0, 1e-300, 4.9e-324,
                            1e300,     1.0 / 3};
  for (std::size_t c = 0; c < record.values.size(); ++c) record.values[c] = samples[c % std::size(samples)] * (c + 1);
  record.curves[3].points[7] = {1020, 2040};

  std::string line;
  AppendJsonRecord(17, record, line);
  ASSERT_EQ(line.back(), '\n');
  ASSERT_EQ(line.find('\n'), line.size() - 1);

  QJsonParseError error;
  const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(object.keys(), (QStringList{"iv", "record", "values"}));
  EXPECT_EQ(object["record"].toInt(), 17);

  // Read the values with strtod, which rounds correctly, rather than trusting
  // any JSON library's number parsing.
  const std::size_t open = line.find('[') + 1;
  const char* cursor = line.c_str() + open;
  for (std::size_t c = 0; c < record.values.size(); ++c) {
    char* end = nullptr;
    const double value = std::strtod(cursor, &end);
    EXPECT_EQ(value, record.values[c]) << "channel " << c;
    EXPECT_EQ(std::signbit(value), std::signbit(record.values[c])) << "channel " << c;
    cursor = end + 1;
  }

  const QJsonArray curves = object["iv"].toArray();
  ASSERT_EQ(curves.size(), 4);
  for (const QJsonValue& curve : curves) ASSERT_EQ(curve.toArray().size(), 8);
  EXPECT_EQ(curves[3].toArray()[7].toArray(), (QJsonArray{1020, 2040}));
  EXPECT_EQ(curves[0].toArray()[0].toArray(), (QJsonArray{0, 0}));
}

}  // namespace
}  // namespace zk5
