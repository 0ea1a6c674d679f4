// make-capture: writes a synthetic Zabrel-K5 capture for tests, benchmarks
// and demonstrations.
//
//   make-capture (--kiss | --text) [--records N] [--experiments K] [--seed S]
//                [--prefix] [--lf] [--times FIRST_MS [--step MS]] OUT

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "export/output_file.h"
#include "tools/capture_generator.h"

int main(int argc, char* argv[]) {
  using namespace zk5;
  // The application object must exist before the parser processes the arguments.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("make-capture");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Writes a synthetic capture: N housekeeping frames from ZBRLK5, each followed by K\n"
      "experiment frames, with random information bytes drawn from the seed.");
  parser.addHelpOption();
  parser.addOption({"kiss", "Write a KISS capture."});
  parser.addOption({"text", "Write a hex-text capture."});
  parser.addOption({"records", "Number of housekeeping frames (default 10).", "N", "10"});
  parser.addOption({"experiments", "Experiment frames after each housekeeping frame (default 1).", "K", "1"});
  parser.addOption({"seed", "Seed of the random bytes (default 1).", "S", "1"});
  parser.addOption({"prefix", "Hex text: start every line with the logger prefix."});
  parser.addOption({"lf", "Hex text: end lines with LF instead of CR LF."});
  parser.addOption({"times", "KISS: a timestamp frame before every frame, the first at <ms> since 1970 UTC.", "ms"});
  parser.addOption(
      {"step", "KISS with --times: milliseconds from one frame to the next (default 1000).", "ms", "1000"});
  parser.addPositionalArgument("OUT", "The file to write, - for standard output.");
  // Handles --help and unknown options, exiting on its own in those cases.
  parser.process(app);

  bool records_ok = false, experiments_ok = false, seed_ok = false;
  CaptureRecipe recipe;
  // Hex text is the default here; giving both --kiss and --text, or neither, is rejected below.
  recipe.kind = parser.isSet("kiss") ? CaptureKind::kKiss : CaptureKind::kHexText;
  recipe.housekeeping_frames = parser.value("records").toInt(&records_ok);
  recipe.experiments_per_housekeeping = parser.value("experiments").toInt(&experiments_ok);
  recipe.seed = parser.value("seed").toUInt(&seed_ok);
  recipe.logger_prefix = parser.isSet("prefix");
  recipe.line_end = parser.isSet("lf") ? "\n" : "\r\n";
  // These start true, so an absent --times passes. The first time then stays kUnknownTime, and no
  // timestamps are written.
  bool times_ok = true, step_ok = true;
  if (parser.isSet("times")) recipe.first_reception_ms = parser.value("times").toLongLong(&times_ok);
  // The step is always parsed, from its default of 1000 when not given, so a bad --step is
  // rejected even without --times.
  recipe.reception_step_ms = parser.value("step").toLongLong(&step_ok);
  // All usage errors exit with status 2 after the help text: counts that are negative or not whole
  // numbers, more or fewer than one OUT, or a kind given twice or not at all.
  if (parser.isSet("kiss") == parser.isSet("text") || parser.positionalArguments().size() != 1 || !records_ok ||
      !experiments_ok || !seed_ok || !times_ok || !step_ok || recipe.housekeeping_frames < 0 ||
      recipe.experiments_per_housekeeping < 0) {
    std::fprintf(stderr, "make-capture: give --kiss or --text, whole numbers >= 0 and one OUT\n\n%s",
                 parser.helpText().toLocal8Bit().constData());
    return 2;
  }

  // Converts the path to the local file-name encoding; the argument is handed to OutputFile as
  // given, "-" included.
  const std::string out = QFile::encodeName(parser.positionalArguments().front()).toStdString();
  OutputFile output(out);
  // The whole capture is built in memory before anything is written.
  output.Write(GenerateCapture(recipe).file_bytes);
  // Exit status 1 when the file cannot be committed, kept apart from the usage status 2.
  if (!output.Commit()) {
    std::fprintf(stderr, "make-capture: %s could not be written\n", out.c_str());
    return 1;
  }
  return 0;
}
