#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/record_store.h"
#include "input/load_listener.h"
#include "input/satnogs_export.h"

namespace zk5 {

// The kind of capture a load reads, chosen by the user's command and never
// guessed from a file's content.
enum class CaptureKind { kHexText, kKiss, kSatnogs };

// The kind a file is opened as when it is given by name alone (on the command
// line, dropped on the window, opened from a file manager): "*.kss" a KISS
// capture, "*.csv" a SatNOGS frame export, any other a hex-text capture. The
// extension's letter case does not count.
CaptureKind CaptureKindOfFile(std::string_view path);

// The files cut into runs of the same kind, in their order.
struct CaptureRun {
  CaptureKind kind;
  std::vector<std::string> paths;
};
std::vector<CaptureRun> RunsOfTheSameKind(const std::vector<std::string>& paths);

struct BatchOutcome {
  std::vector<std::string> unopened;  // files that could not be opened, in batch order
  SatnogsCounts satnogs;              // of a batch of SatNOGS exports
};

// The state of one run of the decoder: the records of the current load, the
// capture read last, and the readers' working buffer. The window owns one, and
// so does the command-line tool.
class TelemetrySession {
 public:
  RecordStore& Store() { return store_; }
  const RecordStore& Store() const { return store_; }

  // The capture file read last, or written by a live run; empty before the
  // first load. Exports and snapshots are named after it.
  const std::string& InputPath() const { return input_path_; }
  // The files whose records the store holds: the batches read since the
  // store was last emptied, or the capture of a live run. Exports never
  // replace one of them.
  const std::vector<std::string>& BatchFiles() const { return batch_files_; }
  // Empties the store for a new load.
  void StartOver() {
    store_.ResetRecordStore();
    batch_files_.clear();
  }
  // A capture that is the load on its own, as a live run's recording is.
  void SetInputPath(std::string path) {
    input_path_ = std::move(path);
    batch_files_ = {input_path_};
  }

  // Reads the files in order into the store, after the records already there
  // (they join the batch files),
  // so an experiment frame at the start of a file writes into the last record
  // of the file before. A file that cannot be opened adds nothing and the
  // batch goes on with the next one. The batch ends early when the listener
  // asks it to stop.
  //
  // SatNOGS exports are read whole first and then decoded as one batch, in
  // time order without duplicates (satnogs_export.h): each file is finished
  // for the listener once the batch's records are in the store.
  BatchOutcome LoadCaptureBatch(CaptureKind kind, const std::vector<std::string>& paths, LoadListener& listener);

 private:
  BatchOutcome LoadSatnogsBatch(const std::vector<std::string>& paths, LoadListener& listener);

  RecordStore store_;
  std::string input_path_;
  std::vector<std::string> batch_files_;
  std::vector<char> block_buffer_;
};

}  // namespace zk5
