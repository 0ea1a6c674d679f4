#include "input/telemetry_session.h"

#include "input/capture_file.h"
#include "input/hex_text_reader.h"
#include "input/kiss_reader.h"

namespace zk5 {

BatchOutcome TelemetrySession::LoadCaptureBatch(CaptureKind kind, const std::vector<std::string>& paths,
                                                LoadListener& listener) {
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
    if (read == FileRead::kStopped) return outcome;
    if (read == FileRead::kUnopened) outcome.unopened.push_back(path);
    batch.EndOfFile();
  }
  outcome.satnogs = batch.DecodeInto(store_, listener);
  if (listener.StopRequested()) return outcome;
  for (std::size_t i = 0; i < paths.size(); ++i) listener.FileFinished();
  return outcome;
}

}  // namespace zk5
