// Publishing from the window: the dialog that keeps the MQTT broker in
// conf.ini, and a live run publishing to a broker the test starts itself.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <optional>

#include "export/mqtt_publisher.h"
#include "export/upper_hex.h"
#include "input/configuration_file.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "tools/peers/mosquitto_broker.h"
#include "ui/main_window.h"
#include "ui/publishing_dialog.h"

namespace zk5 {
namespace {

using fixtures::TempDir;
using peers::MosquittoBroker;

constexpr int kWaitMs = 20'000;

TEST(PublishingDialog, SavesPublishingOnlyWithAUrlThePublisherCanUse) {
  PublishingDialog dialog({false, ""}, nullptr);
  user::ShowForInput(dialog);
  auto* publish = dialog.findChild<QCheckBox*>("MqttPublish");
  auto* url = dialog.findChild<QLineEdit*>("MqttUrl");
  auto* save = dialog.findChild<QPushButton*>("MqttSave");
  auto* problem = dialog.findChild<QLabel*>("MqttProblem");
  EXPECT_TRUE(save->isEnabled()) << "publishing off needs no URL";

  user::Click(publish);
  EXPECT_TRUE(publish->isChecked());
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(problem->text().startsWith("The URL must look like mqtt://")) << problem->text().toStdString();
  user::Click(url);
  user::Type(dialog, "mqtt://station:secret@127.0.0.1:1884/ground/#");
  EXPECT_FALSE(save->isEnabled());
  user::Key(dialog, Qt::Key_Backspace);
  user::Key(dialog, Qt::Key_Backspace);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(problem->text(), "");
  user::Click(save);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice(), (MqttChoice{true, "mqtt://station:secret@127.0.0.1:1884/ground"}));
}

// A command of the Live menu, chosen as a person does: Alt+L opens the menu,
// a click on the command chooses it.
void ChooseInLiveMenu(MainWindow& window, const char* command) {
  user::ShowForInput(window);
  user::Key(window, Qt::Key_L, Qt::AltModifier);
  QMenu* menu = window.findChild<QMenu*>("MnuLive");
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  user::Click(menu, {}, menu->actionGeometry(window.findChild<QAction*>(command)).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
}

TEST(PublishingWindow, TheChoiceGoesToConfIniKeepingEveryOtherLine) {
  TempDir dir;
  dir.Write("conf.ini", "# snapshots\nIMAGE_PATH=/snaps/\nmqtt_url = mqtt://old\n");
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  MqttChoice offered;
  window.SetPublishingChooser([&](const MqttChoice& current) {
    offered = current;
    return std::optional<MqttChoice>({true, "mqtt://127.0.0.1:1884/ground"});
  });
  ChooseInLiveMenu(window, "MnuPublishing");
  EXPECT_EQ(offered, (MqttChoice{false, "mqtt://old"}));
  const std::vector<ConfigurationSetting> conf = ReadConfigurationFile(dir.PathOf("conf.ini"));
  EXPECT_EQ(MqttChoiceFrom(conf), (MqttChoice{true, "mqtt://127.0.0.1:1884/ground"}));
  EXPECT_EQ(LastValueOf(conf, "IMAGE_PATH"), "/snaps/");
  EXPECT_EQ(window.findChild<QLineEdit*>("Text4")->toolTip(), "Publishing settings saved in conf.ini");
}

// A live run of a station whose conf.ini says MQTT = yes: records and frames
// reach a subscriber under zabrelk5/STATION, the live-state box counts what
// the broker took, and the run's end publishes the last record and says
// "offline".
TEST(PublishingWindow, ALiveRunPublishesItsRecordsAndFramesTheLiveStateBoxCountsThem) {
  TempDir dir;
  MosquittoBroker broker(dir.PathOf("broker"), MosquittoBroker::Persistence::kOff);
  ASSERT_TRUE(broker.Start()) << "mosquitto is installed by scripts/setup --tests\n" << broker.Log().toStdString();
  peers::MqttSubscriber subscriber(broker.Port(), "zabrelk5/DK0XY", "zk5-window-test");
  ASSERT_TRUE(subscriber.WaitUntilSubscribed(kWaitMs));
  dir.Write("conf.ini", "STATION = DK0XY\nCAPTURE_PATH=" + dir.PathOf("captures") + "\nMQTT = yes\nMQTT_URL = " +
                            QString("mqtt://127.0.0.1:%1").arg(broker.Port()).toStdString() + "\n");
  QTcpServer tnc;
  ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost));
  MainWindow window(QString::fromStdString(dir.PathOf("")));
  window.SetTncChooser([&](const TncAddress&, const QString&) {
    TncAddress address;
    address.port = tnc.serverPort();
    return std::optional<TncAddress>(address);
  });
  ChooseInLiveMenu(window, "MnuConnectTnc");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tnc.hasPendingConnections(); }, kWaitMs));
  QTcpSocket* peer = tnc.nextPendingConnection();
  auto* live_state = window.findChild<QLineEdit*>("TextLive");
  const GeneratedCapture capture = GenerateCapture({.housekeeping_frames = 3, .seed = 31});
  peer->write(QByteArray::fromStdString(capture.file_bytes));

  // Records 1 and 2 are complete once the next begins; 3 at the end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return live_state->text() == "connected; published 8, queued 0"; }, kWaitMs))
      << live_state->text().toStdString();
  EXPECT_TRUE(live_state->toolTip().contains("MQTT: connected to mqtt://127.0.0.1:"))
      << live_state->toolTip().toStdString();
  ChooseInLiveMenu(window, "MnuDisconnectTnc");
  EXPECT_EQ(live_state->text(), "disconnected");

  std::vector<QByteArray> records;
  const RecordStore& store = window.Session().Store();
  for (int r = 1; r <= store.RecordCount(); ++r)
    records.push_back(QByteArray::fromStdString(RecordJson(r, store.RecordAt(r))));
  ASSERT_EQ(records.size(), 3u);
  std::vector<QByteArray> frames;
  static const QRegularExpression kFrame(R"re("frame":"([0-9A-F]+)")re");
  ASSERT_TRUE(QTest::qWaitFor([&] { return subscriber.Payloads("records").size() >= 3; }, kWaitMs));
  EXPECT_EQ(subscriber.Payloads("records"), records);
  for (const QByteArray& payload : subscriber.Payloads("frames"))
    frames.push_back(kFrame.match(QString::fromUtf8(payload)).captured(1).toUtf8());
  std::vector<QByteArray> sent;
  for (const std::vector<std::uint8_t>& frame : capture.frames)
    sent.push_back(QByteArray::fromStdString(UpperHex(frame.data(), frame.size())));
  EXPECT_EQ(frames, sent);
  EXPECT_EQ(peers::RetainedMessage(broker.Port(), "zabrelk5/DK0XY/status"), "offline");
}

}  // namespace
}  // namespace zk5
