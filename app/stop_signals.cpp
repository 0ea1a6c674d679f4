#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace zk5 {
namespace {

// The write end of the self-pipe: a signal handler may do no more than write
// a byte, and the event loop notices the byte at the read end.
int signal_pipe_write_end = -1;

void NoteSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe_write_end, &byte, 1);
}

}  // namespace

void CallOnStopSignals(QObject* context, std::function<void()> on_stop) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signal_pipe_write_end = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [read_end = ends[0], on_stop = std::move(on_stop)] {
    char bytes[16];
    while (::read(read_end, bytes, sizeof bytes) > 0) {
    }
    on_stop();
  });
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace zk5
