#include "app/analysis_files.h"

namespace zk5 {
namespace {

void ReportIgnoredLines(const std::string& path, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) PrintMessage(path + " ignored " + problem);
}

}  // namespace

JsonAdditions AnalysisFiles::JsonAdditionsFor(const Options& options) {
  return {Limits(), &beyond_table, options.iv_figures, derived ? &*derived : nullptr};
}

// The derived channels are read first, for the limits lines that name them;
// the limits file's problems are named first all the same.
std::optional<QString> ReadAnalysisFiles(const Options& options, AnalysisFiles& files) {
  std::vector<std::string> derived_problems;
  if (!options.derived_path.empty()) {
    files.derived = ReadDerivedFile(options.derived_path, derived_problems);
    // The limits' channels evaluate with an evaluator of their own: the file
    // is parsed once more for them, its problems named once.
    std::vector<std::string> named_already;
    if (std::optional<DerivedChannels> limited = ReadDerivedFile(options.derived_path, named_already))
      files.beyond_table = AnalysisChannels(std::move(*limited));
  }
  if (!options.limits_path.empty()) {
    files.limits = ReadLimitsFile(options.limits_path, files.beyond_table.NamesBeyondTable());
    if (!files.limits) return QString::fromStdString("--limits " + options.limits_path + " could not be read");
    ReportIgnoredLines(options.limits_path, files.limits->problems);
  }
  if (!options.derived_path.empty()) {
    if (!files.derived) return QString::fromStdString("--derived " + options.derived_path + " could not be read");
    ReportIgnoredLines(options.derived_path, derived_problems);
  }
  return std::nullopt;
}

}  // namespace zk5
