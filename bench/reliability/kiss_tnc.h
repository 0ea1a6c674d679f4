#pragma once

// A KISS TNC on a loopback port, played by the harness: it sends numbered
// frames at a given rate to the one client it has, and keeps the moment each
// frame's last byte was handed to the system. It can go away (hang up and
// stop listening, as a TNC that restarts) and come back on the same port.

#include <QtCore/qtestsupport_core.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "bench/reliability/sequenced_frames.h"

namespace zk5::reliability {

inline qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

class KissTnc {
 public:
  struct SentFrame {
    Sequence sequence;
    qint64 sent_ms;  // when its last byte was handed to the system
  };

  KissTnc() {
    server_.listen(QHostAddress::LocalHost);
    port_ = server_.serverPort();
  }

  QString Address() const { return QString("127.0.0.1:%1").arg(port_); }
  bool IsListening() const { return server_.isListening(); }

  bool WaitForClient(int timeout_ms) {
    if (!QTest::qWaitFor([&] { return server_.hasPendingConnections(); }, timeout_ms)) return false;
    delete client_;
    client_ = server_.nextPendingConnection();
    waiting_.clear();  // a new stream: what the last client was not given is not sent
    pending_end_ = 0;
    handed_ = 0;
    QObject::connect(client_, &QTcpSocket::bytesWritten, [this](qint64 bytes) { Handed(bytes); });
    return true;
  }

  // Sends frames numbered from `first` on, `per_second` of them a second,
  // until `count` are sent or `stop` says so; the number of frames sent.
  int SendFrames(Sequence first, int count, double per_second, const std::function<bool()>& stop = {}) {
    const qint64 start = NowMs();
    int written = 0;
    while (written < count && !(stop && stop())) {
      const int due = std::min(count, static_cast<int>(static_cast<double>(NowMs() - start) * per_second / 1000) + 1);
      for (; written < due; ++written)
        Write(first + static_cast<Sequence>(written), SequencedKissFrame(first + written));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      QThread::msleep(1);
    }
    Flush();
    return written;
  }

  // Bytes that are no whole frame of their own (half a frame, a flood of
  // empty frames); not counted as sent frames.
  void SendBytes(const QByteArray& bytes) {
    if (!client_) return;
    client_->write(bytes);
    pending_end_ += bytes.size();
    Flush();
  }

  // Hangs up and stops listening; `Listen` opens the same port again.
  void GoAway() {
    Flush();
    if (client_) {
      client_->abort();
      delete client_;
    }
    server_.close();
  }
  bool Listen() { return server_.listen(QHostAddress::LocalHost, port_); }

  const std::vector<SentFrame>& Sent() const { return sent_; }
  std::vector<Sequence> SentSequences(qint64 before_ms = std::numeric_limits<qint64>::max()) const {
    std::vector<Sequence> sequences;
    for (const SentFrame& frame : sent_) {
      if (frame.sent_ms < before_ms) sequences.push_back(frame.sequence);
    }
    return sequences;
  }

 private:
  void Write(Sequence sequence, const QByteArray& kiss) {
    if (!client_) return;
    client_->write(kiss);
    pending_end_ += kiss.size();
    waiting_.push_back({sequence, pending_end_});
  }
  void Handed(qint64 bytes) {
    handed_ += bytes;
    while (!waiting_.empty() && waiting_.front().end <= handed_) {
      sent_.push_back({waiting_.front().sequence, NowMs()});
      waiting_.pop_front();
    }
  }
  // Waits until the system has taken what was written, for at most 5 s;
  // false when it has not.
  bool Flush() {
    return QTest::qWaitFor(
        [&] { return !client_ || client_->state() != QAbstractSocket::ConnectedState || client_->bytesToWrite() == 0; },
        5000);
  }

  struct Waiting {
    Sequence sequence;
    qint64 end;  // the stream offset after the frame's last byte
  };
  QTcpServer server_;
  quint16 port_ = 0;
  QPointer<QTcpSocket> client_;
  std::deque<Waiting> waiting_;
  qint64 pending_end_ = 0;
  qint64 handed_ = 0;
  std::vector<SentFrame> sent_;
};

}  // namespace zk5::reliability
