#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace zk5::peers {

// A loopback port nobody listens on: taken from the system, then let go; 0
// when none could be taken.
inline quint16 FreeLoopbackPort() {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

}  // namespace zk5::peers
