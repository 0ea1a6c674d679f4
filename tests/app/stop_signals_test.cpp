#include "app/stop_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QTest>
#include <cerrno>

namespace zk5 {
namespace {

// The second lowest file descriptor not in use: below it, one is free.
int SecondFreeDescriptor() {
  int free_seen = 0;
  for (int descriptor = 0;; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF && ++free_seen == 2) return descriptor;
  }
}

// A signal may come between any two instructions, also between a failed
// call and the reading of its errno: the handler leaves errno as it found
// it, even when its own write fails (the pipe is full, as nobody read it).
TEST(StopSignals, HandlerLeavesErrnoAsItWas) {
  QObject context;
  int stops = 0;
  ASSERT_FALSE(CallOnStopSignals(&context, [&] { ++stops; }));
  for (int i = 0; i < 70'000; ++i) ::raise(SIGTERM);  // more bytes than a pipe holds
  errno = ERANGE;
  ::raise(SIGTERM);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stops > 0; }));
}

// With no descriptors left for the pipe the signals still stop the run, so
// that it writes its final outputs.
TEST(StopSignals, AreHeardWithoutAPipe) {
  ::signal(SIGINT, SIG_IGN);  // unhandled, the signal must not end the test
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit one_free = saved;
  one_free.rlim_cur = static_cast<rlim_t>(SecondFreeDescriptor());
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &one_free), 0);
  QObject context;
  int stops = 0;
  const std::error_code error = CallOnStopSignals(&context, [&] { ++stops; });
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(error, std::errc::too_many_files_open);

  ::raise(SIGINT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stops == 1; }));
  ::raise(SIGINT);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stops == 2; }));
}

}  // namespace
}  // namespace zk5
