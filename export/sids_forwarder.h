#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <span>
#include <string>

#include "export/frame_queue.h"
#include "export/retrying_poster.h"
#include "export/sids_report.h"

namespace zk5 {

// Forwards frames to a SIDS server: every frame goes into the queue on disk
// first, and leaves it only once the server has taken it; the queue an
// earlier run left is sent first, in order.
class SidsForwarder : public QObject {
  Q_OBJECT

 public:
  // `settings` must be fit to forward with (SidsSettingsProblem).
  SidsForwarder(const SidsSettings& settings, const std::string& queue_folder,
                RetryingPoster::Timing timing = RetryingPoster::Timing{});

  // Starts on the frames an earlier run left queued.
  void Start() { poster_.PostQueued(); }
  void Forward(std::span<const std::uint8_t> ax25, std::int64_t received_ms);

  // "forwarded 12, queued 0", with ", last error: ..." once a post failed.
  QString StatusText() const;
  bool QueueIsPersistent() const { return frames_.IsPersistent(); }
  bool QueueInUseElsewhere() const { return frames_.InUseElsewhere(); }
  long Forwarded() const { return poster_.Posted(); }
  std::size_t Queued() const { return frames_.Size(); }
  RetryingPoster& Poster() { return poster_; }

 signals:
  void StatusChanged(const QString& text);

 private:
  // The queue as the poster sees it: each frame's form body.
  class FormQueue : public OutgoingQueue {
   public:
    FormQueue(FrameQueue& frames, const SidsSettings& settings) : frames_(frames), settings_(settings) {}
    bool Empty() const override { return frames_.Empty(); }
    std::string FrontBody() const override { return SidsFormBody(settings_, frames_.Front()); }
    void DropFront() override { frames_.DropFront(); }

   private:
    FrameQueue& frames_;
    const SidsSettings& settings_;
  };

  SidsSettings settings_;
  FrameQueue frames_;
  FormQueue form_queue_;
  RetryingPoster poster_;
};

// The folder of the queue: zabrel-k5/sids-queue in the user's data folder
// ($XDG_DATA_HOME, ~/.local/share unless set).
std::string DefaultSidsQueueFolder();

}  // namespace zk5
