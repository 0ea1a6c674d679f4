/*
 * Reads timestamped KISS captures one block per event-loop pass and hands each timed frame to a
 * SIDS forwarder, keeping counts of untimed frames and unopened files for the status line. Forward
 * opens the forwarder on first use and queues the files; the counters are reset only when no
 * reading is under way, so files added mid-run join the same run. ReadABlock drives
 * ForwardNextBlock until no file is left. Release instead reads every remaining block at once,
 * then finishes the queue and drops the forwarder.
 */
#include "ui/file_forwarding.h"

#include <QFile>

#include "core/reception_time.h"
#include "export/export_listener.h"

namespace zk5 {

FileForwarding::FileForwarding(QObject* parent) : QObject(parent) {
  // A zero interval fires once each time the event loop is idle, so the window handles its events
  // between blocks.
  reading_.setInterval(0);
  connect(&reading_, &QTimer::timeout, this, &FileForwarding::ReadABlock);
}

void FileForwarding::Forward(const SidsSettings& settings, const std::string& queue_folder,
                             const std::vector<std::string>& kiss_files) {
  if (!forwarder_) {
    if (!StartForwarder(settings, queue_folder)) return;
  } else if (std::optional<std::string> problem = SidsSettingsProblem(settings)) {
    // Settings made unfit since the forwarder was opened keep these files back.
    emit StatusChanged(NotForwardedText({std::move(*problem), {}}, queue_folder));
    return;
  }
  if (!reading_.isActive()) {
    // Progress counts from every post the forwarder has made so far: with 100 forwarded and 20
    // queued, the files' frames start at 120.
    first_frame_ = forwarder_->Forwarded() + static_cast<long>(forwarder_->Queued());
    last_frame_ = first_frame_;
    untimed_ = 0;
    unopened_.clear();
    since_forward_.start();
    reading_.start();
  }
  files_to_read_.insert(files_to_read_.end(), kiss_files.begin(), kiss_files.end());
}

bool FileForwarding::StartForwarder(const SidsSettings& settings, const std::string& queue_folder) {
  OpenedSidsForwarder opened = OpenSidsForwarder(settings, queue_folder);
  if (!opened.forwarder) {
    emit StatusChanged(NotForwardedText(opened.problem, queue_folder));
    return false;
  }
  forwarder_ = std::move(opened.forwarder);
  connect(forwarder_.get(), &SidsForwarder::StatusChanged, this, &FileForwarding::ShowStatus);
  forwarder_->Start();
  return true;
}

void FileForwarding::Release() {
  if (!forwarder_) return;
  // The remaining files are queued before the queue is given up, so none of their frames stays
  // unread.
  while (ForwardNextBlock()) {
  }
  reading_.stop();
  if (const std::size_t lost = forwarder_->FinishQueue(); lost > 0) {
    emit StatusChanged(forwarder_->LostFramesText(lost));
  }
  forwarder_.reset();
}

void FileForwarding::ReadABlock() {
  if (!ForwardNextBlock()) reading_.stop();
  // The end grows as blocks queue frames, so the share is of the frames queued so far, not of
  // whole files.
  last_frame_ = forwarder_->Forwarded() + static_cast<long>(forwarder_->Queued());
  ShowStatus();
}

bool FileForwarding::ForwardNextBlock() {
  // A file that cannot be opened is noted and the next is tried, until a reader opens or no file
  // is left.
  while (!reader_) {
    if (files_to_read_.empty()) return false;
    reader_ = std::make_unique<SatelliteFrameReader>(files_to_read_.front());
    if (!reader_->IsOpen()) {
      unopened_.push_back(files_to_read_.front());
      reader_.reset();
    }
    files_to_read_.pop_front();
  }
  const bool more = reader_->NextBlock(block_buffer_, [this](std::span<const std::uint8_t> ax25, std::int64_t time) {
    if (time == kUnknownTime) {
      ++untimed_;
    } else {
      forwarder_->Forward(ax25, time);
    }
  });
  // At the file's end the reader goes, but true is still returned, so the next pass opens the next
  // file.
  if (!more) reader_.reset();
  return true;
}

void FileForwarding::ShowStatus() {
  QString text = forwarder_ ? forwarder_->StatusText() + ProgressText() : QString();
  if (untimed_ > 0) text += QString(", %1 frames without a reception time not forwarded").arg(untimed_);
  // Only the most recent unopened file is named.
  if (!unopened_.empty()) text += ", " + QFile::decodeName(unopened_.back().c_str()) + " could not be opened";
  emit StatusChanged(text);
}

// ", 42 % of this file forwarded" while the files' frames are going out and
// the forwarding began at least kProgressDelayMs ago; empty otherwise.
QString FileForwarding::ProgressText() const {
  const long forwarded = forwarder_->Forwarded();
  // With first 120, last 220 and 170 forwarded, 50 and 100 go to RecordShareText; nothing is shown
  // once 220 is reached or before 500 ms.
  if (forwarded >= last_frame_ || since_forward_.elapsed() < kProgressDelayMs) return {};
  const long done = std::max(forwarded - first_frame_, 0L);
  return QString(", %1 of this file forwarded")
      .arg(QString::fromStdString(
          RecordShareText(static_cast<int>(done), static_cast<int>(last_frame_ - first_frame_))));
}

}  // namespace zk5
