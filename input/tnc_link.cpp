#include "input/tnc_link.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <algorithm>
#include <charconv>

namespace zk5 {
namespace {

// How long a TCP connection may take before it counts as failed.
constexpr int kConnectTimeoutMs = 10'000;
// Received bytes are handed on in blocks of at most this size, and no more
// than this much waits in the link's own buffer: the rest stays with the
// operating system, which slows the sender down.
constexpr qint64 kReadBlockBytes = 64 * 1024;

std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QString SocketFailure(QAbstractSocket::SocketError error, const QString& fallback) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return "connection refused";
    case QAbstractSocket::RemoteHostClosedError:
      return "connection closed by the TNC";
    case QAbstractSocket::HostNotFoundError:
      return "unknown host";
    case QAbstractSocket::SocketTimeoutError:
      return "no answer";
    case QAbstractSocket::NetworkError:
      return "network unreachable";
    default:
      return fallback;
  }
}

QString SerialFailure(QSerialPort::SerialPortError error, const QString& fallback) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return "no such device";
    case QSerialPort::PermissionError:
      return "permission denied";
    default:
      return fallback;
  }
}

}  // namespace

QString TncAddress::Describe() const {
  if (kind == Kind::kSerial) return QString("%1 at %2 Bd").arg(QString::fromStdString(device)).arg(baud);
  const QString shown_host = host.find(':') != std::string::npos ? QString("[%1]").arg(QString::fromStdString(host))
                                                                 : QString::fromStdString(host);
  return QString("%1:%2").arg(shown_host).arg(port);
}

std::optional<TncAddress> ParseTcpAddress(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return std::nullopt;  // an IPv6 host needs its brackets
  }
  const std::optional<int> port = ParseNumber(std::string_view(text).substr(colon + 1));
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  TncAddress address;
  address.host = host;
  address.port = *port;
  return address;
}

std::optional<TncAddress> ParseSerialAddress(const std::string& text) {
  TncAddress address;
  address.kind = TncAddress::Kind::kSerial;
  const std::size_t colon = text.rfind(':');
  address.device = text.substr(0, colon);
  if (colon != std::string::npos) {
    const std::optional<int> baud = ParseNumber(std::string_view(text).substr(colon + 1));
    if (!baud || *baud <= 0) return std::nullopt;
    address.baud = *baud;
  }
  if (address.device.empty()) return std::nullopt;
  return address;
}

TncLink::TncLink(TncAddress address, QObject* parent) : QObject(parent), address_(std::move(address)) {
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &TncLink::Connect);
}

TncLink::~TncLink() = default;

void TncLink::Open() {
  open_ = true;
  next_retry_ms_ = kFirstRetryMs;
  Connect();
}

void TncLink::Close() {
  open_ = false;
  retry_.stop();
  DropDevice();
  emit StatusChanged("Disconnected");
}

void TncLink::Connect() {
  DropDevice();
  emit StatusChanged("Connecting to " + address_.Describe());
  if (address_.kind == TncAddress::Kind::kTcp) {
    auto* socket = new QTcpSocket;
    device_.reset(socket);
    socket->setReadBufferSize(kReadBlockBytes);
    connect(socket, &QTcpSocket::connected, this, &TncLink::OnConnected);
    connect(socket, &QTcpSocket::readyRead, this, &TncLink::ReadAvailable);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
      OnFailed(SocketFailure(error, socket->errorString()));
    });
    QTimer::singleShot(kConnectTimeoutMs, socket, [this, socket] {
      if (!connected_) OnFailed(SocketFailure(QAbstractSocket::SocketTimeoutError, socket->errorString()));
    });
    socket->connectToHost(QString::fromStdString(address_.host), static_cast<quint16>(address_.port));
    return;
  }
  auto* port = new QSerialPort;
  device_.reset(port);
  port->setReadBufferSize(kReadBlockBytes);
  port->setPortName(QString::fromStdString(address_.device));
  port->setBaudRate(address_.baud);
  connect(port, &QSerialPort::readyRead, this, &TncLink::ReadAvailable);
  if (!port->open(QIODevice::ReadWrite)) {
    OnFailed(SerialFailure(port->error(), port->errorString()));
    return;
  }
  // Once open, any error means the line is gone (a USB adapter pulled out
  // reports whatever its driver says last).
  connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (error != QSerialPort::NoError) OnFailed("device lost");
  });
  OnConnected();
}

void TncLink::OnConnected() {
  connected_ = true;
  next_retry_ms_ = kFirstRetryMs;
  emit StatusChanged("Connected to " + address_.Describe());
}

// The link could not be made or was lost: say why and when the next try comes.
void TncLink::OnFailed(const QString& reason) {
  if (!open_ || retry_.isActive()) return;
  const bool was_connected = connected_;
  DropDevice();
  retry_.start(next_retry_ms_);
  next_retry_ms_ = std::min(2 * next_retry_ms_, kLongestRetryMs);
  if (was_connected) emit Lost();
  emit StatusChanged(QString("%1: %2, retrying in %3 s").arg(address_.Describe(), reason).arg(RetryPauseMs() / 1000));
}

// A flood of frames is handed on a block at a time, with the event loop's
// other work in between, so a window fed by the link stays responsive.
void TncLink::ReadAvailable() {
  if (device_ == nullptr) return;
  const QByteArray bytes = device_->read(kReadBlockBytes);
  if (!bytes.isEmpty()) emit Received(bytes);
  if (device_ != nullptr && device_->bytesAvailable() > 0) {
    QMetaObject::invokeMethod(this, &TncLink::ReadAvailable, Qt::QueuedConnection);
  }
}

// The device is let go at the next event, never inside one of its own signals.
void TncLink::DropDevice() {
  connected_ = false;
  if (device_ == nullptr) return;
  QIODevice* device = device_.release();
  device->disconnect(this);
  device->deleteLater();
}

}  // namespace zk5
