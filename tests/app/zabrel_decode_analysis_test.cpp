// zabrel-decode's solar-cell figures, derived channels and alarm log, run as
// a pipeline runs it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <map>

#include "core/analysis_channels.h"
#include "core/iv_figures.h"
#include "export/number_format.h"
#include "tests/app/command_run.h"
#include "tests/app/live_command_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tests/input/record_comparison.h"
#include "tools/capture_generator.h"

namespace zk5 {
namespace {

using fixtures::CommandRun;
using fixtures::TempDir;

// Only the arguments vary here, so every run of this file uses the program and environment that
// fixtures::RunCommand picks by default.
CommandRun Decode(const QStringList& arguments) { return fixtures::RunCommand(arguments); }

// A KISS capture of `records` records, each with `experiments` experiment
// frames, and the records a decoder makes of it.
struct Capture {
  // The capture file inside the test's temporary directory, which is handed to the command as its
  // FILE argument.
  std::string path;
  // The generated frames and bytes are kept so that live tests can send the same bytes to the
  // loopback TNC.
  GeneratedCapture generated;
  // These records are decoded in process from the frames, not from the file bytes, so the
  // command's own KISS reading is checked against them as well.
  RecordStore expected;
};

// With experiments = 1 each record comes as two frames, a housekeeping frame and then its
// experiment frame; six records therefore make twelve frames.
Capture WriteCapture(const TempDir& dir, const std::string& name, int records, int experiments, std::uint32_t seed) {
  Capture capture;
  capture.generated =
      GenerateCapture({.housekeeping_frames = records, .experiments_per_housekeeping = experiments, .seed = seed});
  capture.path = dir.Write(name, capture.generated.file_bytes);
  fixtures::DecodeFrames(capture.generated.frames, capture.expected);
  return capture;
}

// The split leaves an empty piece after the final newline, and that piece is skipped. A line that
// is not a JSON object becomes an empty QJsonObject, so the field checks fail on it rather than
// crashing.
std::vector<QJsonObject> JsonObjects(const QByteArray& lines) {
  std::vector<QJsonObject> objects;
  for (const QByteArray& line : lines.split('\n')) {
    if (!line.isEmpty()) objects.push_back(QJsonDocument::fromJson(line).object());
  }
  return objects;
}

// nullopt maps to a null QJsonValue, which equals what a JSON null in the command's output parses
// to.
QJsonValue JsonOf(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// The JSON lines without the key given, which comes last: the lines of a run
// without its option.
QByteArray WithoutLastKey(const QByteArray& lines, const QByteArray& key) {
  // For example, {"a":1,"iv_figures":{...}} becomes {"a":1}. The key must be present on every
  // line: when it is absent, indexOf gives -1, left keeps the whole line, and the added brace then
  // makes the comparison fail.
  QByteArray stripped;
  for (const QByteArray& line : lines.split('\n')) {
    if (!line.isEmpty()) stripped += line.left(line.indexOf(",\"" + key + "\":")) + "}\n";
  }
  return stripped;
}

TEST(ZabrelDecodeAnalysis, IvFiguresOfEveryPanelAndRecordInJson) {
  TempDir dir;
  // Running once with experiment frames and once without exercises both the present and the null
  // figures.
  for (const int experiments : {1, 0}) {  // without experiment frames the curves are empty
    SCOPED_TRACE(experiments);
    const Capture capture = WriteCapture(dir, "pass.kss", 6, experiments, 3);
    const QString file = QString::fromStdString(capture.path);
    const CommandRun run = Decode({"--kiss", "--json", "-", "--iv-figures", file});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<QJsonObject> lines = JsonObjects(run.out);
    // The command prints one JSON line for each of the six records, in record order.
    ASSERT_EQ(lines.size(), 6u);
    for (int r = 1; r <= 6; ++r) {
      const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(capture.expected.RecordAt(r));
      const QJsonObject panels = lines[r - 1]["iv_figures"].toObject();
      // QJsonObject sorts its keys, so this line checks which panels are present, not the order in
      // which they were printed.
      EXPECT_EQ(panels.keys(), (QStringList{"ZmYm", "ZmYp", "ZpXm", "ZpXp"}));
      for (int k = 0; k < kIvCurveCount; ++k) {
        const QJsonObject panel =
            panels[QString::fromUtf8(kIvPanelNames[k].data(), kIvPanelNames[k].size())].toObject();
        EXPECT_EQ(panel["isc"], JsonOf(figures[k].isc));
        EXPECT_EQ(panel["voc"], JsonOf(figures[k].voc));
        EXPECT_EQ(panel["pmax"], JsonOf(figures[k].pmax));
        EXPECT_EQ(panel["ff"], JsonOf(figures[k].ff));
        // Pmax is null exactly when there are no experiment frames, which shows that the
        // equalities above compared real numbers in the first pass.
        EXPECT_EQ(panel["pmax"].isNull(), experiments == 0);
      }
    }
    // The same run without --iv-figures prints the same lines minus the key. This shows the option
    // only appends a last key and changes nothing else.
    EXPECT_EQ(Decode({"--kiss", "--json", "-", file}).out, WithoutLastKey(run.out, "iv_figures"));
  }
}

TEST(ZabrelDecodeAnalysis, DerivedChannelsInJsonAndTheirFilesBadLinesOnStandardError) {
  TempDir dir;
  const std::string derived = dir.Write("derived.ini",
                                        "# the bus\n"
                                        "bus power [mW] = {bus sys voltage} * {FM340 cur}\n"
                                        "bad = {foo} * 2\n"
                                        "no equals sign\n"
                                        "; the panels\n"
                                        "half power [uW] = {ZpXp Pmax} / 2\n"
                                        "warm = {TFSC_ZpXp_T} + 1\n"
                                        "never = 1 / ({packet counter} - {packet counter})\n"
                                        "bus power W [W] = {bus power} / 1000\n");
  for (const int experiments : {1, 0}) {
    SCOPED_TRACE(experiments);
    const Capture capture = WriteCapture(dir, "pass.kss", 6, experiments, 5);
    const QString file = QString::fromStdString(capture.path);
    const CommandRun run = Decode({"--kiss", "--json", "-", "--derived", QString::fromStdString(derived), file});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // A bad line only yields a message on standard error: the run still exits 0, and the good
    // lines are still computed.
    EXPECT_NE(run.err.find("zabrel-decode: " + derived + " ignored line 3: unknown channel {foo}\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("zabrel-decode: " + derived + " ignored line 4: no \"=\"\n"), std::string::npos) << run.err;
    const std::vector<QJsonObject> lines = JsonObjects(run.out);
    ASSERT_EQ(lines.size(), 6u);
    for (int r = 1; r <= 6; ++r) {
      const TelemetryRecord record = capture.expected.RecordAt(r);
      // The product of record values 3 and 10 is what this test takes to be the two channels named
      // in the "bus power" formula.
      const double power = record.values[3] * record.values[10];
      // Curve 0's Pmax is the figure that "half power" divides. It is nullopt in the run without
      // experiment frames, and then the derived value must be JSON null.
      const std::optional<double> pmax = FiguresOf(record.curves[0]).pmax;
      const QJsonObject values = lines[r - 1]["derived"].toObject();
      // All five good lines are present, including "never". Because QJsonObject sorts keys, this
      // compares the set of names, not their order.
      EXPECT_EQ(values.keys(), (QStringList{"bus power", "bus power W", "half power", "never", "warm"}));
      EXPECT_EQ(values["bus power"], QJsonValue(power));
      EXPECT_EQ(values["bus power W"], QJsonValue(power / 1000));
      EXPECT_EQ(values["half power"], pmax ? QJsonValue(*pmax / 2) : QJsonValue());
      // A zero in value 70 is expected to show as null for "warm", so the test treats zero there
      // as no value.
      EXPECT_EQ(values["warm"], record.values[70] == 0 ? QJsonValue() : QJsonValue(record.values[70] + 1));
      // The divisor, packet counter minus itself, is zero in every record, so the result must be
      // null rather than an infinite or NaN number.
      EXPECT_TRUE(values["never"].isNull());
    }
    // The parsed objects lose key order, so the raw text is checked instead: the derived object
    // must open with "bus power", the file's first good line.
    const QByteArray order = R"("derived":{"bus power":)";
    EXPECT_TRUE(run.out.contains(order)) << run.out.left(200).toStdString();
    EXPECT_EQ(Decode({"--kiss", "--json", "-", file}).out, WithoutLastKey(run.out, "derived"));
  }
  // The sample file is good as it is.
  const CommandRun sample = Decode({"--kiss", "--json", "-", "--derived", ZK5_SOURCE_DIR "/samples/derived.ini",
                                    ZK5_SOURCE_DIR "/samples/pass_kiss.kss"});
  EXPECT_EQ(sample.exit_code, 0);
  EXPECT_EQ(sample.err.find("ignored"), std::string::npos) << sample.err;
  // The sample derived file yields four values for the first record.
  EXPECT_EQ(JsonObjects(sample.out).at(0)["derived"].toObject().size(), 4);
}

// The alarm log worked out here for one channel's values: levels by the
// limits OBC temp = yellow_high 20, red_high 60, persist 2.
std::string ExpectedObcTempLog(const RecordStore& store, bool with_times) {
  // The comparisons are strict: a value of exactly 20 stays within, and exactly 60 is yellow.
  const auto level = [](double value) { return value > 60 ? "red" : value > 20 ? "yellow" : "within"; };
  std::string log = "record;time;channel;from;to;value\r\n";
  // The alarm starts within, so the first change logged always has "within" in its from field.
  std::string alarm = "within";
  std::string previous;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    // Value 5 is the value this test takes for "OBC temp".
    const double value = store.ValueAt(r, 5);
    const std::string now = level(value);
    // With persist 2, a change is logged on the second record in a row at the new level. For
    // example, levels within, yellow, yellow log within to yellow at the third record with that
    // record's value. Clearing previous means the following record starts a new run.
    if (now != alarm && now == previous) {
      // Both callers here pass false and compare lines whose time field is empty.
      const std::string time = with_times ? FormatUtcTime(store.ReceivedMsAt(r)) : "";
      log +=
          std::to_string(r) + ";" + time + ";OBC temp;" + alarm + ";" + now + ";" + FormatFixed2(value, ".") + "\r\n";
      alarm = now;
      previous.clear();
    } else {
      previous = now;
    }
  }
  return log;
}

TEST(ZabrelDecodeAnalysis, AlarmLogOfAFileRunBesideTheLimitsReport) {
  TempDir dir;
  // The records come from 60 records with seed 8, a set that crosses the OBC temp bounds several
  // times.
  const Capture capture = WriteCapture(dir, "pass.kss", 60, 1, 8);
  const std::string limits = dir.Write("limits.ini", "OBC temp = yellow_high 20, red_high 60, persist 2\n");
  const QString file = QString::fromStdString(capture.path);
  const std::string alarms = dir.PathOf("alarms.csv");
  const CommandRun run = Decode({"--kiss", "--limits", QString::fromStdString(limits), "--alarms",
                                 QString::fromStdString(alarms), "--csv", dir.PathOf("t.csv").c_str(), file});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string expected = ExpectedObcTempLog(capture.expected, false);
  // More than three newlines means the header plus at least three changes, so the comparison below
  // is not between two nearly empty logs.
  EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 3);
  EXPECT_EQ(fixtures::ReadWholeFile(alarms).toStdString(), expected);
  // The records out of limits are named as without --alarms.
  const CommandRun without = Decode({"--kiss", "--limits", QString::fromStdString(limits), "--csv", "-", file});
  // The standard error of the run with --alarms equals that of the run without it, so writing the
  // alarm log leaves the limits report unchanged.
  EXPECT_EQ(run.err, without.err);

  // With "-" as its path, the alarm log goes to standard output and holds exactly the same text.
  const CommandRun to_stdout = Decode({"--kiss", "--limits", QString::fromStdString(limits), "--alarms", "-", file});
  EXPECT_EQ(to_stdout.out.toStdString(), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.PathOf("pass.csv"))) << "the alarm log is an output of its own";
}

// The live run's JSON lines carry the limits, figures and derived values as
// a file run's do.
TEST(ZabrelDecodeAnalysis, LiveAlarmLogTakesEachChangeOnceItsRecordIsComplete) {
  TempDir dir;
  const Capture capture = WriteCapture(dir, "pass.kss", 40, 2, 8);
  const std::string limits = dir.Write("limits.ini", "OBC temp = yellow_high 20, red_high 60, persist 2\n");
  const std::string derived = dir.Write("derived.ini", "bus power [mW] = {bus sys voltage} * {FM340 cur}\n");
  const std::string alarms = dir.PathOf("live-alarms.csv");
  const QStringList analysis = {"--limits", QString::fromStdString(limits), "--iv-figures", "--derived",
                                QString::fromStdString(derived)};
  fixtures::LoopbackTnc tnc;
  fixtures::LiveCommand command(
      QStringList{"--kiss-tcp", tnc.Address(), "--alarms", QString::fromStdString(alarms), "--json", "-"} + analysis);
  // The capture is sent only once the command has connected to the TNC.
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(capture.generated.file_bytes));
  ASSERT_TRUE(command.WaitForJsonLines(39)) << command.Err();
  // The run is stopped once the lines have arrived, and the stop must give exit code 0.
  EXPECT_EQ(command.Stop(), 0) << command.Err();

  // The times are the live run's own: compared apart from them.
  const std::string expected = ExpectedObcTempLog(capture.expected, false);
  std::string without_times;
  // The split on newlines leaves the CR at the end of the last field, so the rejoined lines end in
  // CRLF like the expected log's.
  for (const QByteArray& line : fixtures::ReadWholeFile(alarms).split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(';');
    ASSERT_EQ(fields.size(), 6);
    if (fields[0] != "record") {
      // Every change line of the live log carries a time of its own, even though the comparison
      // drops it.
      EXPECT_FALSE(fields[1].isEmpty()) << line.toStdString();
    }
    // The header keeps its "time" field, while each change line's time field is emptied.
    without_times += (fields[0] + ';' + (fields[0] == "record" ? fields[1] : QByteArray()) + ';' + fields[2] + ';' +
                      fields[3] + ';' + fields[4] + ';' + fields[5] + '\n')
                         .toStdString();
  }
  EXPECT_EQ(without_times, expected);

  // This is a file run of the same capture with the same analysis options.
  const CommandRun file_run =
      Decode(QStringList{"--kiss", "--json", "-", QString::fromStdString(capture.path)} + analysis);
  // The live output is reduced to one line per record without times, and then it must match the
  // file run's output byte for byte.
  EXPECT_EQ(fixtures::WithoutTimes(fixtures::LastLinePerRecord(command.Out())), file_run.out);
}

// A KISS capture of `records` records with one experiment frame each but
// every third record's, which has no solar-cell figures.
Capture WriteCaptureWithGaps(const TempDir& dir, int records, std::uint32_t seed) {
  Capture capture;
  const GeneratedCapture full =
      GenerateCapture({.housekeeping_frames = records, .experiments_per_housekeeping = 1, .seed = seed});
  // With one experiment frame per record, record k has frames 2k-2 and 2k-1. The experiment frame
  // of record 3 is therefore frame 5, of record 6 frame 11, and so on, which is f % 6 == 5.
  for (std::size_t f = 0; f < full.frames.size(); ++f) {
    if (f % 6 == 5) continue;  // the experiment frame of records 3, 6, 9, ...
    capture.generated.frames.push_back(full.frames[f]);
    // The file bytes are rebuilt from the kept frames, so the file holds exactly the frames
    // decoded into expected.
    capture.generated.file_bytes += KissFrame(full.frames[f]);
  }
  // Every call writes "gaps.kss", so a second call in the same directory would replace the first
  // capture.
  capture.path = dir.Write("gaps.kss", capture.generated.file_bytes);
  fixtures::DecodeFrames(capture.generated.frames, capture.expected);
  return capture;
}

// One channel's bounds, persist and values, the values worked out here from
// the decoded records (nullopt where a record has none).
struct LimitedValues {
  std::string name;
  // An unset bound is never checked, which lets a channel be limited on one side only.
  std::optional<double> red_low{}, yellow_low{}, yellow_high{}, red_high{};
  int persist = 1;
  std::vector<std::optional<double>> values{};  // record 1 first

  std::string Level(double value) const {
    // Red is tested before yellow, and all comparisons are strict, so a value equal to a bound is
    // still within it.
    if ((red_low && value < *red_low) || (red_high && value > *red_high)) return "red";
    if ((yellow_low && value < *yellow_low) || (yellow_high && value > *yellow_high)) return "yellow";
    return "within";
  }
};

// The value at `fraction` of the sorted values, as a limits file writes it
// and reads it back.
double Quantile(const std::vector<std::optional<double>>& values, double fraction) {
  // Records without a value are dropped before sorting. For example, 60 records with 20 gaps leave
  // 40 values, and a fraction of 0.2 then picks index 7, since 0.2 × 39 = 7.8 truncates to 7.
  std::vector<double> present;
  for (const std::optional<double>& value : values) {
    if (value) present.push_back(*value);
  }
  std::sort(present.begin(), present.end());
  // The number goes through the same 17-digit text that LimitsLineOf writes into the file, so the
  // bound the command reads is exactly the one compared here.
  return QString::number(present[static_cast<std::size_t>(fraction * (present.size() - 1))], 'g', 17).toDouble();
}

std::string LimitsLineOf(const LimitedValues& channel) {
  // An example of the result is "ZpXp Pmax = red_low A, yellow_low B, persist 2". Each bound that
  // is set is followed by a comma, and persist comes last.
  std::string line = channel.name + " =";
  const std::pair<const char*, std::optional<double>> bounds[] = {{"red_low", channel.red_low},
                                                                  {"yellow_low", channel.yellow_low},
                                                                  {"yellow_high", channel.yellow_high},
                                                                  {"red_high", channel.red_high}};
  for (const auto& [word, bound] : bounds) {
    if (bound) line += " " + std::string(word) + " " + QString::number(*bound, 'g', 17).toStdString() + ",";
  }
  return line + " persist " + std::to_string(channel.persist) + "\n";
}

// The alarm log lines of one channel (without the header and times), keyed
// by record: a level counts once it has held `persist` records in a row, a
// record without a value neither counts nor breaks a run.
std::multimap<int, std::string> ExpectedChanges(const LimitedValues& channel) {
  std::multimap<int, std::string> changes;
  std::string alarm = "within";
  std::string candidate;
  int run = 0;
  for (std::size_t i = 0; i < channel.values.size(); ++i) {
    // A record without a value is skipped before run and candidate are touched, so it neither
    // counts toward a run nor breaks one.
    if (!channel.values[i]) continue;
    const std::string level = channel.Level(*channel.values[i]);
    // Returning to the current alarm level ends any run toward another level.
    if (level == alarm) {
      run = 0;
      continue;
    }
    // For example, with persist 2 the levels within, yellow, gap, yellow log within to yellow at
    // record 4.
    run = level == candidate ? run + 1 : 1;
    candidate = level;
    if (run < channel.persist) continue;
    const int record = static_cast<int>(i) + 1;
    // The time field is left empty, which is the form in which the live tests strip their logs.
    changes.emplace(record, std::to_string(record) + ";;" + channel.name + ";" + alarm + ";" + level + ";" +
                                FormatFixed2(*channel.values[i], ".") + "\r\n");
    alarm = level;
    run = 0;
  }
  return changes;
}

// The limits of a panel's Pmax (missing in every third record) and of a
// derived channel, with the values they are checked against, among a
// table channel's that never stay out long enough to change its alarm.
struct FigureAndDerivedLimits {
  // With persist 2, a Pmax change needs two records in a row with a present value.
  LimitedValues pmax{.name = "ZpXp Pmax", .persist = 2};
  LimitedValues power{.name = "bus power", .persist = 1};
  std::string derived_path;
  std::string limits_path;

  FigureAndDerivedLimits(const TempDir& dir, const RecordStore& store) {
    for (int r = 1; r <= store.RecordCount(); ++r) {
      const TelemetryRecord record = store.RecordAt(r);
      // Curve 0's Pmax is nullopt for records 3, 6, 9 and so on, whose experiment frame was left
      // out.
      pmax.values.push_back(FiguresOf(record.curves[0]).pmax);
      power.values.push_back(record.values[3] * record.values[10]);
    }
    // The bounds are set so that about half the present Pmax values fall below yellow_low and a
    // fifth fall below red_low, which gives both levels. Power gets the same treatment above its
    // 40 and 80 percent values.
    pmax.red_low = Quantile(pmax.values, 0.2);
    pmax.yellow_low = Quantile(pmax.values, 0.5);
    power.yellow_high = Quantile(power.values, 0.4);
    power.red_high = Quantile(power.values, 0.8);
    derived_path = dir.Write("derived.ini", "bus power [mW] = {bus sys voltage} * {FM340 cur}\n");
    limits_path = dir.Write("limits.ini", LimitsLineOf(pmax) + "no such channel = red_high 1\n" + LimitsLineOf(power) +
                                              "OBC temp = yellow_high 20, red_high 60, persist 1000\n");
  }

  // The log's lines in record order, within a record the figure's first;
  // those of the derived channel only where its file is given.
  std::string ExpectedLog(bool with_derived = true) const {
    std::multimap<int, std::string> changes = ExpectedChanges(pmax);
    // A multimap inserts equal keys after those already there, so for the same record the power
    // lines follow Pmax's.
    if (with_derived) changes.merge(ExpectedChanges(power));
    std::string log = "record;time;channel;from;to;value\r\n";
    for (const auto& [record, line] : changes) log += line;
    return log;
  }
  QStringList Arguments() const {
    return {"--limits", QString::fromStdString(limits_path), "--derived", QString::fromStdString(derived_path)};
  }
};

TEST(ZabrelDecodeAnalysis, LimitsAndAlarmsOfSolarCellFiguresAndDerivedChannels) {
  TempDir dir;
  // Sixty records give twenty without a Pmax value.
  const Capture capture = WriteCaptureWithGaps(dir, 60, 11);
  const FigureAndDerivedLimits limits(dir, capture.expected);
  const std::string alarms = dir.PathOf("alarms.csv");
  const CommandRun run = Decode(QStringList{"--kiss", "--json", "-", "--alarms", QString::fromStdString(alarms),
                                            QString::fromStdString(capture.path)} +
                                limits.Arguments());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("zabrel-decode: " + limits.limits_path + " ignored line 2: "), std::string::npos) << run.err;

  const std::string expected = limits.ExpectedLog();
  // More than eight newlines shows that both channels change level several times.
  EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 8) << expected;
  EXPECT_NE(expected.find(";ZpXp Pmax;"), std::string::npos);
  EXPECT_NE(expected.find(";bus power;"), std::string::npos);
  EXPECT_EQ(fixtures::ReadWholeFile(alarms).toStdString(), expected);

  // The JSON lines' "limits" name the figure and the derived channel after
  // the table's channels, with their numbers among all channels.
  std::vector<std::string> problems;
  // The analysis channels built from the same derived file give the numbers that the JSON is
  // expected to carry for Pmax and bus power.
  const AnalysisChannels channels(
      DerivedChannels::Parse(fixtures::ReadWholeFile(limits.derived_path).toStdString(), problems));
  const std::vector<QJsonObject> lines = JsonObjects(run.out);
  ASSERT_EQ(lines.size(), 60u);
  for (int r = 1; r <= 60; ++r) {
    SCOPED_TRACE(r);
    QJsonArray beyond_table;
    for (const LimitedValues* channel : {&limits.pmax, &limits.power}) {
      const std::optional<double> value = channel->values[static_cast<std::size_t>(r - 1)];
      // Only channels outside their limits are listed, and a record without a value lists nothing
      // for that channel.
      if (!value || channel->Level(*value) == "within") continue;
      // Find must know both names, so the dereference relies on the figure and the derived channel
      // being among the analysis channels.
      beyond_table.append(QJsonObject{{"channel", *channels.Find(channel->name)},
                                      {"name", QString::fromStdString(channel->name)},
                                      {"level", QString::fromStdString(channel->Level(*value))}});
    }
    QJsonArray listed_beyond_table;
    for (const QJsonValue& entry : lines[static_cast<std::size_t>(r - 1)]["limits"].toArray()) {
      // Numbers from kChannelCount up belong to figures and derived channels. Any table channel
      // must appear before the first of them.
      if (entry["channel"].toInt() >= kChannelCount) {
        listed_beyond_table.append(entry);
      } else {
        EXPECT_TRUE(listed_beyond_table.isEmpty()) << "a table channel after the others";
      }
    }
    // The arrays are compared in order, so Pmax must precede bus power, the order in which they
    // appear in the limits file.
    EXPECT_EQ(listed_beyond_table, beyond_table);
    // So does the record's line on standard error.
    const std::size_t report = run.err.find("zabrel-decode: record " + std::to_string(r) + " out of limits: ");
    // A record has a report line on standard error exactly when its JSON "limits" array is not
    // empty.
    ASSERT_EQ(report == std::string::npos, lines[static_cast<std::size_t>(r - 1)]["limits"].toArray().isEmpty());
    const std::string report_line =
        report == std::string::npos ? "" : run.err.substr(report, run.err.find('\n', report) - report);
    for (const QJsonValue& entry : beyond_table) {
      // Each channel outside its limits appears in the report as its name followed by its level.
      EXPECT_NE(
          report_line.find(entry["name"].toString().toStdString() + " " + entry["level"].toString().toStdString()),
          std::string::npos)
          << report_line;
    }
  }
}

// Figures need no file of their own; derived channels need --derived, which
// then needs no --json.
TEST(ZabrelDecodeAnalysis, LimitsOnDerivedChannelsNeedTheirFileAndNoJson) {
  TempDir dir;
  const Capture capture = WriteCaptureWithGaps(dir, 30, 11);
  const FigureAndDerivedLimits limits(dir, capture.expected);
  // Here the alarm log goes to standard output, and there is no JSON output at all.
  const QStringList alarms_only = {"--kiss", "--alarms", "-", QString::fromStdString(capture.path)};

  const CommandRun without = Decode(alarms_only + QStringList{"--limits", QString::fromStdString(limits.limits_path)});
  ASSERT_EQ(without.exit_code, 0) << without.err;
  EXPECT_NE(without.err.find(limits.limits_path + " ignored line 2: "), std::string::npos) << without.err;
  EXPECT_NE(without.err.find(limits.limits_path + " ignored line 3: "), std::string::npos) << without.err;
  EXPECT_EQ(without.out.toStdString(), limits.ExpectedLog(false));

  const CommandRun with = Decode(alarms_only + limits.Arguments());
  ASSERT_EQ(with.exit_code, 0) << with.err;
  EXPECT_EQ(with.err.find(limits.limits_path + " ignored line 3: "), std::string::npos) << with.err;
  EXPECT_EQ(with.out.toStdString(), limits.ExpectedLog());
}

TEST(ZabrelDecodeAnalysis, LiveAlarmLogOfSolarCellFiguresAndDerivedChannels) {
  TempDir dir;
  const Capture capture = WriteCaptureWithGaps(dir, 40, 12);
  const FigureAndDerivedLimits limits(dir, capture.expected);
  const std::string alarms = dir.PathOf("live-alarms.csv");
  fixtures::LoopbackTnc tnc;
  fixtures::LiveCommand command(
      QStringList{"--kiss-tcp", tnc.Address(), "--alarms", QString::fromStdString(alarms), "--json", "-"} +
      limits.Arguments());
  ASSERT_TRUE(tnc.WaitForClient());
  tnc.Send(QByteArray::fromStdString(capture.generated.file_bytes));
  // The live run is given the same 39 lines to wait for as the other live test.
  ASSERT_TRUE(command.WaitForJsonLines(39)) << command.Err();
  EXPECT_EQ(command.Stop(), 0) << command.Err();

  std::string without_times;
  for (const QByteArray& line : fixtures::ReadWholeFile(alarms).split('\n')) {
    if (line.isEmpty()) continue;
    QList<QByteArray> fields = line.split(';');
    ASSERT_EQ(fields.size(), 6);
    // Only the change lines lose their time. The header keeps "time", and the final CR stays in
    // the last field.
    if (fields[0] != "record") fields[1].clear();
    without_times += fields.join(';').toStdString() + "\n";
  }
  const std::string expected = limits.ExpectedLog();
  EXPECT_NE(expected.find(";ZpXp Pmax;"), std::string::npos);
  EXPECT_EQ(without_times, expected);
}

TEST(ZabrelDecodeAnalysis, UsageErrors) {
  TempDir dir;
  const QString file = QString::fromStdString(WriteCapture(dir, "pass.kss", 3, 1, 4).path);
  const QString limits = QString::fromStdString(dir.Write("limits.ini", "OBC temp = red_high 60\n"));
  // Each of these cases must end with exit code 2, a usage text and an empty standard output. A
  // derived file that cannot be read is a usage error as well, and --derived is given the limits
  // file only because it is a file that exists.
  const QStringList cases[] = {
      {"--kiss", "--alarms", "a.csv", file},                   // alarms without limits
      {"--kiss", "--limits", limits, "--alarms", "", file},    // without a path
      {"--kiss", "--limits", limits, "--alarms", file, file},  // would replace a FILE
      {"--kiss", "--iv-figures", "--csv", "-", file},          // figures are for JSON
      {"--kiss", "--derived", limits, "--csv", "-", file},     // so are derived channels
      {"--kiss", "--json", "-", "--derived", "/nonexistent/derived.ini", file},
      {"--kiss-tcp", "127.0.0.1:8001", "--limits", limits},  // limits live only with alarms
  };
  for (const QStringList& arguments : cases) {
    const CommandRun run = Decode(arguments);
    EXPECT_EQ(run.exit_code, 2) << arguments.join(' ').toStdString();
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.isEmpty());
  }
}

}  // namespace
}  // namespace zk5
