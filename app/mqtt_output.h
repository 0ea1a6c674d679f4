#pragma once

// zabrel-decode's --mqtt: the publisher of a run (export/mqtt_publisher.h),
// its prefix defaulting to the station of conf.ini beside the program.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "app/command_line.h"
#include "core/channel_limits.h"
#include "core/record_store.h"
#include "export/mqtt_publisher.h"

namespace zk5 {

// The publisher of `options.mqtt_url`, started, its notices on standard
// error; nullptr when --mqtt is not given.
std::unique_ptr<MqttPublisher> StartMqttPublisher(const Options& options);

// A file run's publishing: it waits for room in the queue rather than drop
// what the broker has not taken yet, until the broker has taken nothing for
// a while; then what does not fit is dropped and counted.
class MqttFilePublishing {
 public:
  static constexpr std::chrono::seconds kRoomWait{10};

  explicit MqttFilePublishing(MqttPublisher& publisher) : publisher_(publisher) {}

  void PublishFrame(std::span<const std::uint8_t> ax25, std::int64_t received_ms);
  void PublishRecords(const RecordStore& store, const JsonAdditions& additions);

 private:
  void WaitForRoom();

  MqttPublisher& publisher_;
  bool broker_takes_messages_ = true;
};

// Waits until the broker has acknowledged everything, or nothing for a
// while, says how publishing went and what was not delivered, and ends the
// link; false when anything was not delivered.
bool FinishMqttPublishing(MqttPublisher& publisher);

}  // namespace zk5
