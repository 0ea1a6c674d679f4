#pragma once

#include <QObject>
#include <functional>

namespace zk5 {

// Calls `on_stop` from the event loop, in `context`'s thread, each time the
// process receives SIGINT or SIGTERM; the signals no longer end the process
// on their own. For one caller per process.
void CallOnStopSignals(QObject* context, std::function<void()> on_stop);

}  // namespace zk5
