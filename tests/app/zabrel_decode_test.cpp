// Runs the zabrel-decode executable as a pipeline would.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>

#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

struct CommandResult {
  int exit_code;
  QByteArray out;
  QString err;
};

CommandResult Decode(const QStringList& arguments) {
  QProcess process;
  process.start(ZABREL_DECODE, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// The records of a JSON Lines output, checked for numbering along the way.
RecordStore ParseJsonLines(const QByteArray& text) {
  RecordStore store;
  int expected_number = 1;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(object["record"].toInt(), expected_number++);
    TelemetryRecord& record = store.AppendRecord();
    const QJsonArray values = object["values"].toArray();
    EXPECT_EQ(values.size(), kChannelCount);
    for (int c = 0; c < kChannelCount; ++c) record.values[c] = values[c].toDouble();
    const QJsonArray curves = object["iv"].toArray();
    for (int k = 0; k < kIvCurveCount; ++k) {
      for (int p = 0; p < kIvPointCount; ++p) {
        const QJsonArray point = curves[k].toArray()[p].toArray();
        record.curves[k].points[p] = {static_cast<float>(point[0].toDouble()), static_cast<float>(point[1].toDouble())};
      }
    }
  }
  return store;
}

struct Capture {
  std::string path;
  RecordStore expected;
};

Capture WriteCapture(const TempDir& dir, const std::string& name, CaptureKind kind, std::uint32_t seed) {
  const GeneratedCapture generated =
      GenerateCapture({.kind = kind, .housekeeping_frames = 40, .experiments_per_housekeeping = 2, .seed = seed});
  Capture capture{dir.Write(name, generated.file_bytes), {}};
  fixtures::DecodeFrames(generated.frames, capture.expected);
  return capture;
}

TEST(ZabrelDecode, WritesEveryRecordAsJsonLines) {
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const Capture capture = WriteCapture(dir, "pass", kind, 9);
    const QString kind_option = kind == CaptureKind::kKiss ? "--kiss" : "--text";

    const CommandResult to_stdout = Decode({kind_option, "--json", "-", QString::fromStdString(capture.path)});
    EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err.toStdString();
    EXPECT_TRUE(to_stdout.err.contains("40 records")) << to_stdout.err.toStdString();
    fixtures::ExpectSameRecords(ParseJsonLines(to_stdout.out), capture.expected);

    const std::string json = dir.PathOf("out.json");
    const CommandResult to_file = Decode({kind_option, "--json", QString::fromStdString(json), QString::fromStdString(capture.path)});
    EXPECT_EQ(to_file.exit_code, 0);
    QFile file(QString::fromStdString(json));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), to_stdout.out);
  }
}

TEST(ZabrelDecode, MissingFileIsReportedAndTheOthersStillDecoded) {
  for (const CaptureKind kind : {CaptureKind::kKiss, CaptureKind::kHexText}) {
    TempDir dir;
    const Capture first = WriteCapture(dir, "a", kind, 1);
    const Capture second = WriteCapture(dir, "b", kind, 2);
    const CommandResult run =
        Decode({kind == CaptureKind::kKiss ? "--kiss" : "--text", "--json", "-", QString::fromStdString(first.path),
                QString::fromStdString(dir.PathOf("gone")), QString::fromStdString(second.path)});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.contains("gone could not be opened")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("80 records from 2 of 3 files")) << run.err.toStdString();
    EXPECT_EQ(ParseJsonLines(run.out).RecordCount(), 80);
  }
}

TEST(ZabrelDecode, UnwritableOutputIsReported) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4);
  const CommandResult run = Decode({"--kiss", "--json", QString::fromStdString(dir.PathOf("no/such/folder.json")),
                          QString::fromStdString(capture.path)});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.contains("could not be written")) << run.err.toStdString();
}

TEST(ZabrelDecode, UsageErrors) {
  TempDir dir;
  const QString file = QString::fromStdString(WriteCapture(dir, "pass.kss", CaptureKind::kKiss, 4).path);
  const QStringList cases[] = {
      {file},                                  // no kind
      {"--kiss", "--text", file},              // two kinds
      {"--kiss"},                              // no file
      {"--kiss", "--bogus", file},             // unknown option
      {"--kiss", file, "--json"},              // option without its value
      {"--kiss", "--json", "", file},          // empty path
  };
  for (const QStringList& arguments : cases) {
    const CommandResult run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains("Usage:")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
}

TEST(ZabrelDecode, HelpAndVersion) {
  const CommandResult help = Decode({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.contains("--kiss"));
  const CommandResult version = Decode({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.startsWith("zabrel-decode "));
}

}  // namespace
}  // namespace zk5
