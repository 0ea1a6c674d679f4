#include "input/telemetry_session.h"

#include "input/hex_text_reader.h"
#include "input/kiss_reader.h"

namespace zk5 {

BatchOutcome TelemetrySession::LoadCaptureBatch(CaptureKind kind, const std::vector<std::string>& paths,
                                                LoadListener& listener) {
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

}  // namespace zk5
