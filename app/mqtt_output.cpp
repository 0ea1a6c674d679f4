/*
 * Starts the --mqtt publisher and ends it, and makes a file run's publishing wait for room in the
 * publisher's queue before each frame and each record.
 */
#include "app/mqtt_output.h"

#include "input/configuration_file.h"
#include "settings/conf_ini_path.h"
#include "settings/mqtt_settings.h"

namespace zk5 {
namespace {

constexpr std::chrono::seconds kAcknowledgementWait{10};

}  // namespace

std::unique_ptr<MqttPublisher> StartMqttPublisher(const Options& options) {
  if (options.mqtt_url.empty()) return nullptr;
  const std::optional<MqttTarget> target =
      MqttTargetFrom(options.mqtt_url, ReadConfigurationFile(ConfIniBesideProgram()));
  auto publisher = std::make_unique<MqttPublisher>(*target, PrintMessage);
  if (!publisher->Start()) PrintMessage("MQTT: " + publisher->StartProblem());
  return publisher;
}

void MqttFilePublishing::PublishFrame(std::span<const std::uint8_t> ax25, std::int64_t received_ms) {
  WaitForRoom();
  publisher_.PublishFrame(ax25, received_ms);
}

void MqttFilePublishing::PublishRecords(const RecordStore& store, const JsonAdditions& additions) {
  for (int r = 1; r <= store.RecordCount(); ++r) {
    WaitForRoom();
    publisher_.PublishRecord(r, store.RecordAt(r), additions);
  }
}

void MqttFilePublishing::WaitForRoom() {
  // Once a wait runs out without room, the flag stays false and later calls return at once, so a
  // broker that stopped taking messages costs at most one kRoomWait of 10 s in all.
  if (broker_takes_messages_) broker_takes_messages_ = publisher_.WaitForRoom(kRoomWait);
}

bool FinishMqttPublishing(MqttPublisher& publisher) {
  // The wait's own outcome is not used: delivery is judged from LossText alone, after at most
  // kAcknowledgementWait.
  publisher.WaitUntilAcknowledged(kAcknowledgementWait);
  PrintMessage("MQTT: " + publisher.Target().Describe() + ": " + publisher.StateText());
  const std::string loss = publisher.LossText();
  if (!loss.empty()) PrintMessage("MQTT: " + loss);
  publisher.Stop();
  return loss.empty();
}

}  // namespace zk5
