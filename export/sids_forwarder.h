#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "export/frame_queue.h"
#include "export/retrying_poster.h"
#include "export/sids_report.h"

namespace zk5 {

// Forwards frames to a SIDS server: every frame goes into the queue on disk
// first, and leaves it only once the server has taken it; the queue an
// earlier run left is sent first, in order. The queue writes on a thread of
// its own; a write it cannot make (a full disk) is said at once through
// StorageChanged and the status text, and the frames wait in memory until
// it can.
class SidsForwarder : public QObject {
  Q_OBJECT

 public:
  // How often the queue's writing is looked at while frames wait for it.
  static constexpr int kStorageWatchMs = 50;

  // `settings` must be fit to forward with (SidsSettingsProblem).
  SidsForwarder(const SidsSettings& settings, const std::string& queue_folder,
                RetryingPoster::Timing timing = RetryingPoster::Timing{}, FrameQueue::Options queue_options = {});

  // Starts on the frames an earlier run left queued.
  void Start() { poster_.PostQueued(); }
  void Forward(std::span<const std::uint8_t> ax25, std::int64_t received_ms);

  // "forwarded 12, queued 3", with ", 3 not stored: No space left on device"
  // while the queue cannot be written and ", last error: ..." while posts
  // fail (until the server takes a frame again).
  QString StatusText() const;
  bool QueueIsPersistent() const { return frames_.IsPersistent(); }
  bool QueueInUseElsewhere() const { return frames_.InUseElsewhere(); }
  long Forwarded() const { return poster_.Posted(); }
  std::size_t Queued() const { return frames_.Size(); }
  RetryingPoster& Poster() { return poster_; }

  // Writes what the queue holds in memory only (once more after a failed
  // write) and stops writing it; the number of frames neither forwarded nor
  // stored, which are lost with the forwarder.
  std::size_t FinishQueue() { return frames_.Finish(); }
  // "12 frames neither forwarded nor stored (No space left on device)".
  QString LostFramesText(std::size_t lost) const;

 signals:
  void StatusChanged(const QString& text);
  // The queue could not be written (`error` says why), or can again (empty).
  void StorageChanged(const QString& error);

 private:
  // The queue as the poster sees it: each frame's form body.
  class FormQueue : public OutgoingQueue {
   public:
    FormQueue(FrameQueue& frames, const SidsSettings& settings) : frames_(frames), settings_(settings) {}
    bool Empty() const override { return frames_.Empty(); }
    std::string SealFrontBody() override { return SidsFormBody(settings_, frames_.Front()); }
    void DropFront() override { frames_.DropFront(); }

   private:
    FrameQueue& frames_;
    const SidsSettings& settings_;
  };

  void WatchStorage();
  void LookAtStorage();

  SidsSettings settings_;
  FrameQueue frames_;
  FormQueue form_queue_;
  RetryingPoster poster_;
  QString storage_error_;  // the queue's write error as last said
  QTimer storage_watch_;
  QTimer status_soon_;  // one StatusChanged for the frames of one event pass
};

// Why a SIDS forwarder cannot be opened, in parts that each caller puts in
// words of its own.
struct SidsForwarderProblem {
  // What SidsSettingsProblem says of the settings ("LATITUDE must look like
  // 49.73145N"); empty when they are fit to forward with.
  std::string settings;
  // Else what keeps the queue from use: "is in use by another run" or
  // "cannot be written".
  std::string queue;
};

// A forwarder ready to start, or nullptr and why there is none.
struct OpenedSidsForwarder {
  std::unique_ptr<SidsForwarder> forwarder;
  SidsForwarderProblem problem;
};

// A forwarder on `settings` with its queue in `queue_folder`, unless the
// settings are unfit to forward with or the queue cannot be kept on disk.
OpenedSidsForwarder OpenSidsForwarder(const SidsSettings& settings, const std::string& queue_folder);

// The window's words for `problem`, settings being those of conf.ini: "not
// forwarded: LATITUDE must look like 49.73145N in conf.ini", "not forwarded:
// the queue in FOLDER is in use by another run".
QString NotForwardedText(const SidsForwarderProblem& problem, const std::string& queue_folder);

// The folder of the queue: zabrel-k5/sids-queue in the user's data folder
// ($XDG_DATA_HOME, ~/.local/share unless set).
std::string DefaultSidsQueueFolder();

}  // namespace zk5
