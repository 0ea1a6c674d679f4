#pragma once

#include <QObject>
#include <functional>
#include <system_error>

namespace zk5 {

// Calls `on_stop` from the event loop, in `context`'s thread, each time the
// process receives SIGINT or SIGTERM; the signals no longer end the process
// on their own. They reach the event loop through a self-pipe at once; when
// no pipe can be made, the error is returned and the event loop looks for
// them every kStopSignalPollMs instead. For one caller per process.
std::error_code CallOnStopSignals(QObject* context, std::function<void()> on_stop);

inline constexpr int kStopSignalPollMs = 100;

}  // namespace zk5
