#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace zk5 {
namespace {

// What the signal handler reaches, the one process-wide state: a handler may
// do no more than set a flag and write a byte. The event loop notices the
// byte at the read end of the self-pipe, or, without a pipe, the flag.
volatile sig_atomic_t stop_signal_received = 0;
int signal_pipe_write_end = -1;

void NoteSignal(int) {
  const int saved_errno = errno;  // a failed write must not change it for the code the signal interrupted
  stop_signal_received = 1;
  if (signal_pipe_write_end >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe_write_end, &byte, 1);
  }
  errno = saved_errno;
}

void WatchPipe(int read_end, QObject* context, std::function<void()> on_stop) {
  auto* notifier = new QSocketNotifier(read_end, QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [read_end, on_stop = std::move(on_stop)] {
    char bytes[16];
    while (::read(read_end, bytes, sizeof bytes) > 0) {
    }
    on_stop();
  });
}

void PollFlag(QObject* context, std::function<void()> on_stop) {
  auto* timer = new QTimer(context);
  QObject::connect(timer, &QTimer::timeout, context, [on_stop = std::move(on_stop)] {
    if (stop_signal_received == 0) return;
    stop_signal_received = 0;
    on_stop();
  });
  timer->start(kStopSignalPollMs);
}

}  // namespace

std::error_code CallOnStopSignals(QObject* context, std::function<void()> on_stop) {
  std::error_code error;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    signal_pipe_write_end = ends[1];
    WatchPipe(ends[0], context, std::move(on_stop));
  } else {
    error.assign(errno, std::generic_category());
    signal_pipe_write_end = -1;
    PollFlag(context, std::move(on_stop));
  }
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  return error;
}

}  // namespace zk5
