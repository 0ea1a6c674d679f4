#pragma once

#include <string>

namespace zk5 {

// What a long export tells the program around it, as LoadListener does for a
// load: the window uses it to stay responsive and show how far the export
// has come, and to stop it when the window closes.
class ExportListener {
 public:
  virtual ~ExportListener() = default;

  // `written` of the `total` records are in the output. The writer calls it
  // after every block of output; an export that writes on a helper thread
  // (ExportCsvTable) calls it on the thread that started the export, every
  // millisecond until the export ends. The implementation decides how often
  // it acts.
  virtual void RecordsWritten(int written, int total) = 0;

  // True once the program wants the export to end (it is closing): the writer
  // stops after the current block, and the output is discarded, so an earlier
  // file of the same name stays whole.
  virtual bool StopRequested() const = 0;
};

// An export with nobody watching, as the command-line tool writes it.
class QuietExportListener : public ExportListener {
 public:
  void RecordsWritten(int, int) override {}
  bool StopRequested() const override { return false; }
};

// "42 %": the share of the records written, rounded down.
inline std::string RecordShareText(int written, int total) {
  return std::to_string(total > 0 ? static_cast<long long>(written) * 100 / total : 0) + " %";
}

}  // namespace zk5
