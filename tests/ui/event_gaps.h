#pragma once

// Watches the event loop while work runs: a timer of 1 ms notes the longest
// gap between its ticks, from the first event pass on. A window that keeps
// its event passes gives gaps of a few milliseconds.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace zk5 {

class EventGapWatch {
 public:
  // `on_tick` runs at every tick, to note what the window shows meanwhile.
  explicit EventGapWatch(std::function<void()> on_tick = {}) : on_tick_(std::move(on_tick)) {
    tick_.setInterval(1);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      longest_ms_ = std::max(longest_ms_, clock_.elapsed() - last_);
      last_ = clock_.elapsed();
      if (on_tick_) on_tick_();
    });
    QTimer::singleShot(0, &tick_, [this] {
      clock_.start();
      tick_.start();
    });
  }

  qint64 LongestGapMs() const { return longest_ms_; }

 private:
  std::function<void()> on_tick_;
  QTimer tick_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ms_ = 0;
};

}  // namespace zk5
