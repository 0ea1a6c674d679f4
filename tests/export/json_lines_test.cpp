/*
 * Tests the JSON Lines writer for one record. Every value must survive the trip through text bit
 * for bit, negative zero and subnormals included. The time must be ISO UTC with milliseconds, or
 * null. The optional solar-cell figures, limit alarms and derived channels must be appended after
 * the record's own keys, and only when their options are given.
 */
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
  // The samples mix sums with rounding error, long decimal expansions, negative zero, the smallest
  // subnormal and values near the exponent limits. Multiplying by c + 1 gives each channel its own
  // value and keeps -0.0 negative.
  const double samples[] = {0.1 + 0.2, -68.1,  23.090000000000003, 500.24086200000005, 65535, -0.0, 1e-300, 4.9e-324,
                            1e300,     1.0 / 3};
  for (std::size_t c = 0; c < record.values.size(); ++c) record.values[c] = samples[c % std::size(samples)] * (c + 1);
  record.curves[3].points[7] = {1020, 2040};

  std::string line;
  AppendJsonRecord(17, record, line);
  ASSERT_EQ(line.back(), '\n');
  // The record is exactly one line, so it can be appended to a JSON Lines file as it is.
  ASSERT_EQ(line.find('\n'), line.size() - 1);

  QJsonParseError error;
  const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  // QJsonObject returns its keys sorted, so this checks only which top-level keys exist; their
  // order is checked by the time test.
  EXPECT_EQ(object.keys(), (QStringList{"iv", "record", "time", "values"}));
  EXPECT_EQ(object["record"].toInt(), 17);

  // Read the values with strtod, which rounds correctly, rather than trusting
  // any JSON library's number parsing.
  const std::size_t open = line.find('[') + 1;
  // The first '[' in the line opens the values array, because record and time come before it and
  // hold none.
  const char* cursor = line.c_str() + open;
  for (std::size_t c = 0; c < record.values.size(); ++c) {
    char* end = nullptr;
    const double value = std::strtod(cursor, &end);
    EXPECT_EQ(value, record.values[c]) << "channel " << c;
    EXPECT_EQ(std::signbit(value), std::signbit(record.values[c])) << "channel " << c;
    // Skips the comma after each number.
    cursor = end + 1;
  }

  const QJsonArray curves = object["iv"].toArray();
  // All four curves are written with eight points each even when only one point was set. Untouched
  // points come out as [0,0].
  ASSERT_EQ(curves.size(), 4);
  for (const QJsonValue& curve : curves) ASSERT_EQ(curve.toArray().size(), 8);
  EXPECT_EQ(curves[3].toArray()[7].toArray(), (QJsonArray{1020, 2040}));
  EXPECT_EQ(curves[0].toArray()[0].toArray(), (QJsonArray{0, 0}));
}

TEST(AppendJsonRecord, TimeIsIsoUtcWithMillisecondsOrNull) {
  struct Case {
    std::int64_t received_ms;
    std::string json;
  };
  const std::int64_t second = *UtcMilliseconds(2026, 12, 13, 1, 2, 3);
  // The cases cover a whole second, milliseconds padded to three digits, the epoch itself, and
  // kUnknownTime, which becomes JSON null rather than a string.
  const Case cases[] = {
      {second, "\"time\":\"2026-12-13T01:02:03.000Z\""},
      {second + 456, "\"time\":\"2026-12-13T01:02:03.456Z\""},
      {second + 999, "\"time\":\"2026-12-13T01:02:03.999Z\""},
      {0, "\"time\":\"1970-01-01T00:00:00.000Z\""},
      {kUnknownTime, "\"time\":null"},
  };
  for (const Case& test : cases) {
    TelemetryRecord record;
    record.received_ms = test.received_ms;
    std::string line;
    AppendJsonRecord(3, record, line);
    // The prefix also fixes the key order: record, then time, then values.
    EXPECT_TRUE(line.starts_with("{\"record\":3," + test.json + ",\"values\":[")) << line.substr(0, 60);
  }
}

// The solar-cell figures and derived channels come after the record's own
// keys, and only when asked for; without them the line is as before.
TEST(AppendJsonRecord, FiguresAndDerivedValuesWhenAskedFor) {
  TelemetryRecord record;
  record.values[3] = 4.5;
  record.curves[1].points = {{{1000, 0}, {800, 300}, {0, 500}}};  // ZpXm: Isc 1000, Voc 500, Pmax 240, FF 0.48
  record.curves[2].points = {{{0, 0}, {500, 250}}};               // ZmYm: Isc 0, Voc 0, Pmax 125, no FF
  std::vector<std::string> problems;
  DerivedChannels derived = DerivedChannels::Parse("double [V] = 2 * {bus sys voltage}\nnone = 1 / 0\n", problems);

  std::string plain;
  AppendJsonRecord(1, record, plain);
  std::string line;
  AppendJsonRecord(1, record, line, {.iv_figures = true, .derived = &derived});
  // Dropping the plain line's final "}\n" and appending shows the extra objects follow every one
  // of the record's own keys and leave them unchanged. ZpXm's ff is 240 / (1000 * 500) = 0.48, and
  // ZmYm has Isc * Voc = 0, so its ff is null. The all-zero curves get null for every figure. The
  // derived key drops its bracketed unit: 2 * 4.5 = 9, and 1 / 0 comes out as null.
  const std::string nulls = R"({"isc":null,"voc":null,"pmax":null,"ff":null})";
  EXPECT_EQ(line, plain.substr(0, plain.size() - 2) + R"(,"iv_figures":{"ZpXp":)" + nulls +
                      R"(,"ZpXm":{"isc":1000,"voc":500,"pmax":240,"ff":0.48},)" +
                      R"("ZmYm":{"isc":0,"voc":0,"pmax":125,"ff":null},"ZmYp":)" + nulls +
                      R"(},"derived":{"double":9,"none":null}})" + "\n");

  // 4.5 is above red_high 4, so channel 3 gets one red entry, and the limits array sits directly
  // before derived when no figures are asked for.
  const LimitsTable limits = ParseLimitsText("bus sys voltage = red_high 4\n");
  std::string with_limits;
  AppendJsonRecord(1, record, with_limits, {.limits = &limits, .derived = &derived});
  EXPECT_NE(with_limits.find(R"(,"limits":[{"channel":3,"name":"bus sys voltage","level":"red"}],"derived":{)"),
            std::string::npos)
      << with_limits;
}

}  // namespace
}  // namespace zk5
