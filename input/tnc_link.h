#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

class QIODevice;

namespace zk5 {

// Where a TNC is reached: a KISS TCP port (Direwolf serves 8001, sound-modem
// programs and SDR decoders commonly 8100) or a serial line.
struct TncAddress {
  enum class Kind { kTcp, kSerial };
  Kind kind = Kind::kTcp;
  std::string host = "127.0.0.1";
  int port = 8001;
  std::string device;
  int baud = 9600;

  // "127.0.0.1:8001", or "/dev/ttyUSB0 at 9600 Bd".
  QString Describe() const;

  bool operator==(const TncAddress&) const = default;
};

// "HOST:PORT" (an IPv6 host in brackets, "[::1]:8001"); nullopt when it is
// not of that form or the port is not 1..65535.
std::optional<TncAddress> ParseTcpAddress(const std::string& text);
// "DEVICE" or "DEVICE:BAUD"; nullopt when the baud rate is not a positive number.
std::optional<TncAddress> ParseSerialAddress(const std::string& text);

// The link to a TNC: connects, hands on every block of bytes it receives,
// and when the link cannot be made or is lost, tries again after 1, 2, 4 ...
// at most 30 seconds until it is closed. Every change of the link's state is
// told as a status text:
//   "Connected to 127.0.0.1:8001"
//   "127.0.0.1:8001: connection refused, retrying in 4 s"
//   "Disconnected"
class TncLink : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLongestRetryMs = 30'000;

  explicit TncLink(TncAddress address, QObject* parent = nullptr);
  ~TncLink() override;

  const TncAddress& Address() const { return address_; }
  // From Open to Close, also while connecting or waiting for a retry.
  bool IsOpen() const { return open_; }
  bool IsConnected() const { return connected_; }
  // Between a failed or lost link and the next try: the pause before it.
  bool IsRetrying() const { return retry_.isActive(); }
  int RetryPauseMs() const { return retry_.isActive() ? retry_.interval() : 0; }

  void Open();
  // Ends the link and every retry; says "Disconnected".
  void Close();

 signals:
  void Received(const QByteArray& bytes);
  // The link went down after it had been up: a frame in progress is lost.
  void Lost();
  void StatusChanged(const QString& text);

 private:
  void Connect();
  void OnConnected();
  void OnFailed(const QString& reason);
  void ReadAvailable();
  void DropDevice();

  TncAddress address_;
  std::unique_ptr<QIODevice> device_;
  QTimer retry_;
  int next_retry_ms_ = kFirstRetryMs;
  bool connected_ = false;
  bool open_ = false;
};

}  // namespace zk5
