#include "app/analysis_files.h"

namespace zk5 {
namespace {

void ReportIgnoredLines(const std::string& path, const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) PrintMessage(path + " ignored " + problem);
}

}  // namespace

JsonAdditions AnalysisFiles::JsonAdditionsFor(const Options& options) {
  return {Limits(), options.iv_figures, derived ? &*derived : nullptr};
}

std::optional<QString> ReadAnalysisFiles(const Options& options, AnalysisFiles& files) {
  if (!options.limits_path.empty()) {
    files.limits = ReadLimitsFile(options.limits_path);
    if (!files.limits) return QString::fromStdString("--limits " + options.limits_path + " could not be read");
    ReportIgnoredLines(options.limits_path, files.limits->problems);
  }
  if (!options.derived_path.empty()) {
    std::vector<std::string> problems;
    files.derived = ReadDerivedFile(options.derived_path, problems);
    if (!files.derived) return QString::fromStdString("--derived " + options.derived_path + " could not be read");
    ReportIgnoredLines(options.derived_path, problems);
  }
  return std::nullopt;
}

}  // namespace zk5
