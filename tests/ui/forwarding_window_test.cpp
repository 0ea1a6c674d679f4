// Forwarding from the window: the dialog that keeps the SIDS settings in
// conf.ini, and a live run forwarding to a server the test plays.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include "export/frame_queue.h"
#include "input/configuration_file.h"
#include "tests/app/http_server_fixture.h"
#include "tests/input/input_fixtures.h"
#include "tools/capture_generator.h"
#include "ui/forwarding_dialog.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::HttpAnswer;
using fixtures::HttpServer;
using fixtures::TempDir;

const SidsSettings kStation{"https://db.example.org/api/telemetry/", "99999", "DK0XY", "8.95564E", "49.73145N"};

TEST(ForwardingDialog, SavesForwardingOnlyWithSettingsFitToForwardWith) {
  ForwardingDialog dialog({false, {kStation.url, "99999", "", "", ""}}, nullptr);
  auto* forward = dialog.findChild<QCheckBox*>("SidsForward");
  auto* save = dialog.findChild<QPushButton*>("SidsSave");
  auto* problem = dialog.findChild<QLabel*>("SidsProblem");
  EXPECT_TRUE(save->isEnabled()) << "forwarding off needs no settings";

  forward->setChecked(true);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(problem->text(), "CALLSIGN is missing");
  dialog.findChild<QLineEdit*>("SidsCallsign")->setText(" DK0XY ");
  dialog.findChild<QLineEdit*>("SidsLongitude")->setText("8.95564");
  EXPECT_EQ(problem->text(), "LATITUDE is missing");
  dialog.findChild<QLineEdit*>("SidsLatitude")->setText("49.73145N");
  EXPECT_EQ(problem->text(), "LONGITUDE must look like 8.95564E");
  EXPECT_FALSE(save->isEnabled());
  dialog.findChild<QLineEdit*>("SidsLongitude")->setText("8.95564E");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(problem->text(), "");
  EXPECT_EQ(dialog.Choice(), (ForwardingChoice{true, kStation}));
}

TEST(ForwardingWindow, TheChoiceGoesToConfIniKeepingEveryOtherLine) {
  TempDir dir;
  dir.Write("conf.ini", "# snapshots\nIMAGE_PATH=/snaps/\ncallsign = OLD\n");
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  ForwardingChoice offered;
  window.SetForwardingChooser([&](const ForwardingChoice& current) {
    offered = current;
    return std::optional<ForwardingChoice>({true, kStation});
  });
  window.findChild<QAction*>("MnuForwarding")->trigger();
  EXPECT_EQ(offered.settings.callsign, "OLD");
  EXPECT_FALSE(offered.forward);
  const std::vector<ConfigurationSetting> conf = ReadConfigurationFile(dir.PathOf("conf.ini"));
  EXPECT_EQ(ForwardingChoiceFrom(conf), (ForwardingChoice{true, kStation}));
  EXPECT_EQ(LastValueOf(conf, "IMAGE_PATH"), "/snaps/");
  EXPECT_EQ(window.findChild<QLineEdit*>("Text4")->text(), "Forwarding settings saved in conf.ini");
}

TEST(ForwardingWindow, LiveRunForwardsEveryFrameAndTheStatusLineSaysHowItGoes) {
  TempDir dir;
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.PathOf("data")));
  HttpServer server({HttpAnswer{500}, HttpAnswer{201}});
  SidsSettings station = kStation;
  station.url = server.Url().toStdString();
  std::vector<ConfigurationSetting> conf = ConfigurationOf(ForwardingChoice{true, station});
  conf.push_back({"CAPTURE_PATH", dir.PathOf("captures")});
  dir.Write("conf.ini", "");
  ASSERT_TRUE(WriteConfigurationSettings(dir.PathOf("conf.ini"), conf));

  QTcpServer tnc;
  ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost));
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  window.SetTncChooser([&](const TncAddress&, const QString&) {
    TncAddress address;
    address.port = tnc.serverPort();
    return std::optional<TncAddress>(address);
  });
  window.findChild<QAction*>("MnuConnectTnc")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tnc.hasPendingConnections(); }, 10'000));
  QTcpSocket* peer = tnc.nextPendingConnection();
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 2, .seed = 12});
  peer->write(QByteArray::fromStdString(capture.file_bytes));

  // The first post is refused: the frame stays queued and goes again.
  const QString connected = QString("Connected to 127.0.0.1:%1; ").arg(tnc.serverPort());
  auto* status = window.findChild<QLineEdit*>("Text4");
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == connected + "forwarded 4, queued 0, last error: HTTP 500: "
                                                                         "{\"error\":\"refused\"}"; },
                              10'000))
      << status->text().toStdString();
  QStringList posted;
  for (const fixtures::HttpRequest& request : server.Requests())
    posted << QUrlQuery(QString::fromUtf8(request.body)).queryItemValue("frame");
  QStringList expected{QString::fromStdString(UpperHex(capture.frames[0].data(), capture.frames[0].size()))};
  for (const auto& frame : capture.frames) expected << QString::fromStdString(UpperHex(frame.data(), frame.size()));
  EXPECT_EQ(posted, expected);
  window.findChild<QAction*>("MnuDisconnectTnc")->trigger();
}

}  // namespace
}  // namespace zk5
