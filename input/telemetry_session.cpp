/*
 * Chooses a capture kind from a file's extension, groups a file list into runs of one kind, and
 * loads each run into the session's store. Hex-text and KISS files are read and decoded one at a
 * time. SatNOGS exports are fed into a single SatnogsBatch and decoded only after the last file,
 * so their FileFinished calls all come at the end.
 */
#include "input/telemetry_session.h"

#include <cctype>

#include "core/path_text.h"
#include "input/capture_file.h"
#include "input/hex_text_reader.h"
#include "input/kiss_reader.h"

namespace zk5 {
namespace {

// The file name's extension, after its last ".", in lower case; empty when
// the name has none.
std::string LowerCaseExtension(std::string_view path) {
  const std::size_t name_start = FileNameStart(path);
  const std::size_t dot = path.rfind('.');
  // A dot before the file name's start belongs to a directory, so "dir.v2/capture" has no
  // extension.
  if (dot == std::string_view::npos || dot < name_start) return {};
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

CaptureKind CaptureKindOfFile(std::string_view path) {
  const std::string extension = LowerCaseExtension(path);
  if (extension == "kss") return CaptureKind::kKiss;
  if (extension == "csv") return CaptureKind::kSatnogs;
  return CaptureKind::kHexText;
}

std::vector<CaptureRun> RunsOfTheSameKind(const std::vector<std::string>& paths) {
  std::vector<CaptureRun> runs;
  for (const std::string& path : paths) {
    const CaptureKind kind = CaptureKindOfFile(path);
    // A new run starts whenever the kind changes: a.kss, b.kss, c.csv, d.kss gives three runs.
    if (runs.empty() || runs.back().kind != kind) runs.push_back({kind, {}});
    runs.back().paths.push_back(path);
  }
  return runs;
}

BatchOutcome TelemetrySession::LoadCaptureBatch(CaptureKind kind, const std::vector<std::string>& paths,
                                                LoadListener& listener) {
  // Every path joins the batch files before reading, including those that fail to open or come
  // after a stop.
  batch_files_.insert(batch_files_.end(), paths.begin(), paths.end());
  if (kind == CaptureKind::kSatnogs) return LoadSatnogsBatch(paths, listener);
  BatchOutcome outcome;
  for (const std::string& path : paths) {
    input_path_ = path;
    listener.FileStarted(path);
    const bool opened = kind == CaptureKind::kKiss ? ReadKissCapture(path, store_, listener, block_buffer_)
                                                   : ReadHexTextCapture(path, store_, listener, block_buffer_);
    if (!opened) outcome.unopened.push_back(path);
    if (listener.StopRequested()) break;
  }
  return outcome;
}

BatchOutcome TelemetrySession::LoadSatnogsBatch(const std::vector<std::string>& paths, LoadListener& listener) {
  BatchOutcome outcome;
  SatnogsBatch batch;
  for (const std::string& path : paths) {
    input_path_ = path;
    listener.FileStarted(path);
    const FileRead read =
        ReadCaptureFile(path, listener, block_buffer_, [&](std::span<const char> block) { batch.Feed(block); });
    // A stop while reading returns before any decoding, so none of this batch reaches the store.
    if (read == FileRead::kStopped) return outcome;
    if (read == FileRead::kUnopened) outcome.unopened.push_back(path);
    // This is called even for an unopened file, so a last line without a line end is taken here
    // and never joins the next file's first line.
    batch.EndOfFile();
  }
  outcome.satnogs = batch.DecodeInto(store_, listener);
  if (listener.StopRequested()) return outcome;
  // One FileFinished per path, given only once the whole batch has been decoded without a stop.
  for (std::size_t i = 0; i < paths.size(); ++i) listener.FileFinished();
  return outcome;
}

}  // namespace zk5
