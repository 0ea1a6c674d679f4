// zabrel-decode posting to a real InfluxDB server the test starts itself,
// and the values read back from it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/channel_table.h"
#include "core/reception_time.h"
#include "tests/app/http_server_fixture.h"
#include "tests/app/influx_fixture.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::InfluxServer;
using fixtures::LiveCommand;
using fixtures::LoopbackTnc;
using fixtures::TempDir;

constexpr std::int64_t kFirstReceptionMs = 1'797'000'000'123;

std::vector<QJsonObject> JsonRecords(const QByteArray& json_lines) {
  std::vector<QJsonObject> records;
  for (const QByteArray& line : json_lines.split('\n')) {
    if (!line.isEmpty()) records.push_back(QJsonDocument::fromJson(line).object());
  }
  return records;
}

// Every point the server holds equals the record of the same time in the
// JSON Lines, channel by channel, and carries the tags.
void ExpectPointsEqualRecords(const std::vector<QJsonObject>& points, const std::vector<QJsonObject>& records,
                              const QString& source, const QString& station) {
  ASSERT_EQ(points.size(), records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    const QJsonObject& point = points[r];
    EXPECT_EQ(FormatUtcTime(point["time"].toInteger()), records[r]["time"].toString().toStdString()) << r;
    EXPECT_EQ(point["source"].toString(), source);
    EXPECT_EQ(point["station"].toString(), station);
    const QJsonArray values = records[r]["values"].toArray();
    for (const Channel& channel : ChannelTable) {
      EXPECT_EQ(point[QString::fromUtf8(channel.name.data(), channel.name.size())].toDouble(),
                values[channel.index].toDouble())
          << "record " << r + 1 << ", " << channel.name;
    }
  }
}

TEST(InfluxCommand, CapturePostedInBatchesReadsBackAsTheJsonLines) {
  TempDir dir;
  InfluxServer influx(dir);
  influx.Query("", "CREATE DATABASE \"zk5 test\"");
  // More records than one batch holds, so the lines go in two requests.
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 5200,
                                                    .experiments_per_housekeeping = 0,
                                                    .seed = 4,
                                                    .first_reception_ms = kFirstReceptionMs,
                                                    .reception_step_ms = 10});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  const QString program = fixtures::ProgramWithConfIni(dir.PathOf("bin"), "# station\nSTATION = DK0XY, roof=1\n");

  LiveCommand command({"--kiss", "--influx-url", influx.Url(), "--influx-db", "zk5 test", path}, program);
  ASSERT_EQ(command.WaitForExit(), 0) << command.Err();

  ExpectPointsEqualRecords(influx.Rows("zk5 test", "SELECT * FROM zabrelk5 ORDER BY time"),
                           JsonRecords(fixtures::JsonOfKissCapture(path.toStdString())), "kiss", "DK0XY, roof=1");
}

TEST(InfluxCommand, FileAndStandardOutputHoldTheLinesRecordsWithoutATimeCounted) {
  TempDir dir;
  const GeneratedCapture timed =
      GenerateCapture({.housekeeping_frames = 3, .seed = 2, .first_reception_ms = kFirstReceptionMs});
  const GeneratedCapture untimed = GenerateCapture({.housekeeping_frames = 2, .seed = 3});
  const QString timed_path = QString::fromStdString(dir.Write("timed.kss", timed.file_bytes));
  const QString untimed_path = QString::fromStdString(dir.Write("untimed.kss", untimed.file_bytes));

  LiveCommand to_file(
      {"--kiss", "--influx", QString::fromStdString(dir.PathOf("lines.txt")), timed_path, untimed_path});
  ASSERT_EQ(to_file.WaitForExit(), 0) << to_file.Err();
  EXPECT_NE(to_file.Err().find("zabrel-decode: 2 records without a reception time left out of the InfluxDB lines\n"),
            std::string::npos)
      << to_file.Err();
  const QByteArray lines = fixtures::ReadWholeFile(dir.PathOf("lines.txt"));
  EXPECT_EQ(lines.count('\n'), 3);
  EXPECT_TRUE(lines.startsWith("zabrelk5,source=kiss bootcounter\\ attempt=")) << lines.left(60).toStdString();
  EXPECT_EQ(fixtures::DecodeOutput({"--kiss", "--influx", "-", timed_path, untimed_path}), lines);
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("untimed.csv"))) << "an InfluxDB output is an output";
}

TEST(InfluxCommand, ServerThatCannotBeReachedFailsTheFileRun) {
  TempDir dir;
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 2, .seed = 2, .first_reception_ms = kFirstReceptionMs});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  LiveCommand command(
      {"--kiss", "--influx-url", QString("http://user:secret@127.0.0.1:%1").arg(fixtures::FreePort()), path});
  EXPECT_EQ(command.WaitForExit(), 1);
  EXPECT_NE(command.Err().find("2 InfluxDB lines could not be posted to http://127.0.0.1:"), std::string::npos)
      << command.Err();
  EXPECT_EQ(command.Err().find("secret"), std::string::npos) << command.Err();
}

TEST(InfluxCommand, LiveRecordsArePostedAsTheyAreCompleted) {
  TempDir dir;
  InfluxServer influx(dir);
  influx.Query("", "CREATE DATABASE zk5");
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 4, .experiments_per_housekeeping = 1, .seed = 6});
  LoopbackTnc tnc;
  LiveCommand command({"--kiss-tcp", tnc.Address(), "--json", "-", "--influx-url", influx.Url() + "/", "--influx-db",
                       "zk5", "--idle-flush", "60"});
  ASSERT_TRUE(tnc.WaitForClient());
  // Frames apart in time: the server keeps one point for one time.
  for (const std::vector<std::uint8_t>& frame : capture.frames) {
    tnc.Send(QByteArray::fromStdString(KissFrame(frame)));
    QTest::qWait(20);
  }
  // The fourth record is complete only at the end; the first three as the
  // next ones begin, and are on the server while the run still goes.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return influx.Rows("zk5", "SELECT * FROM zabrelk5").size() == 3; }, fixtures::kWaitMs));
  ASSERT_EQ(command.Stop(), 0) << command.Err();

  ExpectPointsEqualRecords(influx.Rows("zk5", "SELECT * FROM zabrelk5 ORDER BY time"),
                           JsonRecords(fixtures::LastLinePerRecord(command.Out())), "live", "");
}

// A STATION that would break the lines (a line feed ends a line) is said
// and nothing is written: lines without it would land in another series.
TEST(InfluxCommand, AStationUnfitToTagTheLinesIsRefused) {
  TempDir dir;
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 2, .seed = 2, .first_reception_ms = kFirstReceptionMs});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  const QString program = fixtures::ProgramWithConfIni(dir.PathOf("program"), "STATION=DK0XY\x1b[2J\n");
  LiveCommand command({"--kiss", "--influx", "-", path}, program);
  EXPECT_EQ(command.WaitForExit(), 1);
  EXPECT_TRUE(command.Out().isEmpty());
  EXPECT_NE(command.Err().find(R"(conf.ini holds a control character: "DK0XY\x1B[2J": no InfluxDB lines written)"),
            std::string::npos)
      << command.Err();
}

// A field the server already holds as text refuses every float of that name
// for good: the file run says so and ends at once instead of retrying.
TEST(InfluxCommand, LinesTheServerRefusesForGoodAreSaidAndLeftOut) {
  TempDir dir;
  InfluxServer influx(dir);
  influx.Query("", "CREATE DATABASE zk5");
  // In the same shard as the records' points: a field's type holds per shard.
  ASSERT_EQ(influx.Write("zk5", "zabrelk5,source=kiss packet\\ counter=\"text\" " +
                                    QByteArray::number(kFirstReceptionMs * 1'000'000) + "\n"),
            204);
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 2, .seed = 3, .first_reception_ms = kFirstReceptionMs});
  const QString path = QString::fromStdString(dir.Write("pass.kss", capture.file_bytes));
  LiveCommand command({"--kiss", "--influx-url", influx.Url(), "--influx-db", "zk5", path});
  EXPECT_EQ(command.WaitForExit(), 1);
  EXPECT_NE(command.Err().find("refused a batch of lines for good, left out: HTTP 400"), std::string::npos)
      << command.Err();
  EXPECT_NE(command.Err().find("field type conflict"), std::string::npos) << command.Err();
  EXPECT_NE(command.Err().find("2 InfluxDB lines were refused by http://127.0.0.1:"), std::string::npos)
      << command.Err();
}

// While a live run goes, a server that is away is said at once, and so is its
// coming back; a batch it refuses for good is said, left out, and the run
// goes on with the next records.
TEST(InfluxCommand, LiveFailuresAreSaidAsTheyHappen) {
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 4, .experiments_per_housekeeping = 0, .seed = 7});
  const quint16 port = fixtures::FreePort();
  LoopbackTnc tnc;
  LiveCommand command(
      {"--kiss-tcp", tnc.Address(), "--influx-url", QString("http://127.0.0.1:%1").arg(port), "--idle-flush", "60"});
  ASSERT_TRUE(tnc.WaitForClient());
  const auto send = [&](std::size_t frame) {
    tnc.Send(QByteArray::fromStdString(KissFrame(capture.frames[frame])));
    QTest::qWait(20);
  };
  send(0);
  send(1);  // completes record 1: its line is posted to nobody
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return command.Err().find("Connection refused (1 failed post") != std::string::npos; }, fixtures::kWaitMs))
      << command.Err();

  fixtures::HttpServer server({{400}, {204}}, port);
  ASSERT_TRUE(QTest::qWaitFor([&] { return command.Err().find("refused a batch of lines") != std::string::npos; },
                              fixtures::kWaitMs))
      << command.Err();
  send(2);
  send(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() >= 2; }, fixtures::kWaitMs));
  EXPECT_NE(command.Err().find("takes lines again"), std::string::npos) << command.Err();
  EXPECT_EQ(command.Stop(), 1);
  EXPECT_NE(command.Err().find("1 InfluxDB lines were refused by"), std::string::npos) << command.Err();
}

}  // namespace
}  // namespace zk5
