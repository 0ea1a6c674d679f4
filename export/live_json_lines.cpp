#include "export/live_json_lines.h"

#include "export/json_lines.h"

namespace zk5 {

LiveJsonLines::LiveJsonLines(const std::string& path) : file_(path == "-" ? stdout : std::fopen(path.c_str(), "wb")) {}

void LiveJsonLines::FrameArriving(FrameKind kind, const RecordStore& store) {
  if (kind == FrameKind::kHousekeeping) WriteLatestRecord(store);
  latest_changed_ = true;
}

void LiveJsonLines::WriteLatestRecord(const RecordStore& store) {
  if (!latest_changed_ || store.RecordCount() == 0 || !IsOpen() || failed_) return;
  line_.clear();
  AppendJsonRecord(store.RecordCount(), store.RecordAt(store.RecordCount()), line_);
  failed_ = std::fwrite(line_.data(), 1, line_.size(), file_.get()) != line_.size() || std::fflush(file_.get()) != 0;
  latest_changed_ = false;
}

}  // namespace zk5
