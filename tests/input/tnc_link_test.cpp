/*
 * Tests TncLink, which reaches a TNC over TCP or a serial device and reports through its
 * StatusChanged, Received and Lost signals, along with the parsers for the two address forms.
 * LinkWatch records every signal, so tests wait on exact status texts. These texts show the retry
 * delay doubling from 1 s to 2 s after repeated failures, and starting again at 1 s after a
 * dropped connection. TCP tests use a loopback port from FreePort; serial tests use a SerialCable.
 */
#include "input/tnc_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>

#include "tests/input/input_fixtures.h"
#include "tests/input/serial_cable.h"

namespace zk5 {
namespace {

using fixtures::SerialCable;
using fixtures::TempDir;

TEST(TncAddress, ParsesTcpAndSerialForms) {
  struct Case {
    const char* text;
    bool tcp;  // parsed as HOST:PORT, else as DEVICE[:BAUD]
    bool valid;
    const char* described;
  };
  // A serial address without a baud rate is described at 9600 Bd. Ports 0 and 65536 are rejected,
  // as are non-digit ports and empty hosts or devices.
  const Case cases[] = {
      {"127.0.0.1:8001", true, true, "127.0.0.1:8001"},
      {"localhost:8100", true, true, "localhost:8100"},
      {"[::1]:8001", true, true, "[::1]:8001"},
      {"::1:8001", true, false, ""},  // an IPv6 host needs brackets
      {"127.0.0.1", true, false, ""},
      {"127.0.0.1:0", true, false, ""},
      {"127.0.0.1:65536", true, false, ""},
      {"127.0.0.1:80x", true, false, ""},
      {":8001", true, false, ""},
      {"/dev/ttyUSB0", false, true, "/dev/ttyUSB0 at 9600 Bd"},
      {"/dev/ttyUSB0:1200", false, true, "/dev/ttyUSB0 at 1200 Bd"},
      {"/dev/ttyUSB0:fast", false, false, ""},
      {"/dev/ttyUSB0:0", false, false, ""},
      {":9600", false, false, ""},
  };
  for (const Case& test : cases) {
    // The tcp flag picks the parser, so each text is tried in one form only.
    const std::optional<TncAddress> address = test.tcp ? ParseTcpAddress(test.text) : ParseSerialAddress(test.text);
    ASSERT_EQ(address.has_value(), test.valid) << test.text;
    if (address) {
      EXPECT_EQ(address->Describe(), test.described) << test.text;
    }
  }
}

// A loopback port nobody listens on: taken from the system, then let go.
quint16 FreePort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
  // listen binds with port 0, so the system picks the port. The probe closes when the function
  // returns, which leaves the port unused.
  return probe.serverPort();
}

TncAddress Loopback(quint16 port) { return *ParseTcpAddress("127.0.0.1:" + std::to_string(port)); }

// Everything a link said and received, in order.
struct LinkWatch {
  explicit LinkWatch(TncLink& link) {
    // Lambdas capture this, so the watch must not outlive the link it connects to.
    QObject::connect(&link, &TncLink::StatusChanged, [this](const QString& text) { statuses << text; });
    // Bytes are appended, so data split across several Received signals joins into one array.
    QObject::connect(&link, &TncLink::Received, [this](const QByteArray& bytes) { received += bytes; });
    QObject::connect(&link, &TncLink::Lost, [this] { ++lost; });
  }
  // statuses keeps every text seen, so a status emitted before the call also matches.
  bool WaitForStatus(const QString& text, int timeout_ms = 10'000) {
    return QTest::qWaitFor([&] { return statuses.contains(text); }, timeout_ms);
  }
  QStringList statuses;
  QByteArray received;
  int lost = 0;
};

TEST(TncLink, RetriesARefusedConnectionWithBackOffUntilTheTncIsThere) {
  const quint16 port = FreePort();
  TncLink link(Loopback(port));
  LinkWatch watch(link);
  link.Open();
  const QString where = QString("127.0.0.1:%1").arg(port);
  ASSERT_TRUE(watch.WaitForStatus(where + ": connection refused, retrying in 1 s"));
  // Nothing listens yet, so the second refusal waits twice as long as the first.
  ASSERT_TRUE(watch.WaitForStatus(where + ": connection refused, retrying in 2 s"));

  QTcpServer tnc;
  // The same port now accepts, and the link's next retry connects.
  ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost, port));
  ASSERT_TRUE(watch.WaitForStatus("Connected to " + where));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tnc.hasPendingConnections(); }));
  QTcpSocket* peer = tnc.nextPendingConnection();
  // The length is given because the literal holds a zero byte, where a char* conversion would
  // stop.
  peer->write(QByteArray("\xC0\x00hello\xC0", 8));
  // Wait for all 8 bytes, which may arrive in more than one Received.
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.received.size() == 8; }));
  EXPECT_EQ(watch.received, QByteArray("\xC0\x00hello\xC0", 8));

  // The TNC restarts: the link notices, waits a second and is back by itself.
  peer->disconnectFromHost();
  // After a connection had been made, the delay starts over at 1 s, and Lost fires once.
  ASSERT_TRUE(watch.WaitForStatus(where + ": connection closed by the TNC, retrying in 1 s"));
  EXPECT_EQ(watch.lost, 1);
  // Cleared so the wait below matches only the new connection, not the first one.
  watch.statuses.clear();
  ASSERT_TRUE(watch.WaitForStatus("Connected to " + where));

  link.Close();
  EXPECT_EQ(watch.statuses.back(), "Disconnected");
  // 1.2 s is longer than the 1 s retry delay, so any retry status would have shown by now.
  QTest::qWait(1200);  // no retry after a close
  EXPECT_EQ(watch.statuses.back(), "Disconnected");
}

TEST(TncLink, UnknownHostIsSaidSo) {
  TncLink link(*ParseTcpAddress("no-such-host.invalid:8001"));
  LinkWatch watch(link);
  link.Open();
  // .invalid is a reserved top-level name that never resolves.
  EXPECT_TRUE(watch.WaitForStatus("no-such-host.invalid:8001: unknown host, retrying in 1 s"));
}

TEST(TncLink, ReadsASerialLineAndNoticesWhenItIsUnplugged) {
  TempDir dir;
  SerialCable cable(dir);
  TncLink link(*ParseSerialAddress(cable.ProgramEnd() + ":9600"));
  LinkWatch watch(link);
  link.Open();
  const QString where = QString::fromStdString(cable.ProgramEnd()) + " at 9600 Bd";
  ASSERT_TRUE(watch.WaitForStatus("Connected to " + where));
  // Length given explicitly for the same zero byte; 9 bytes in all.
  cable.TncWrites(QByteArray("\xC0\x00serial\xC0", 9));
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch.received.size() == 9; }));

  // Ending socat removes the pseudo-terminals. The first status reports the lost device, then the
  // retry finds no device and the delay grows to 2 s.
  cable.Unplug();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.lost == 1; }));
  EXPECT_TRUE(watch.WaitForStatus(where + ": device lost, retrying in 1 s"));
  EXPECT_TRUE(watch.WaitForStatus(where + ": no such device, retrying in 2 s"));
}

TEST(TncLink, SerialDeviceThatDoesNotExistIsSaidSo) {
  TncLink link(*ParseSerialAddress("/dev/no-such-tnc"));
  LinkWatch watch(link);
  link.Open();
  // With no baud rate given, the description shows 9600 Bd.
  EXPECT_TRUE(watch.WaitForStatus("/dev/no-such-tnc at 9600 Bd: no such device, retrying in 1 s"));
}

}  // namespace
}  // namespace zk5

int main(int argc, char* argv[]) {
  // Qt sockets, timers and qWaitFor in the tests need a QCoreApplication to exist before any test
  // runs.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
