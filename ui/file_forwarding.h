#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "export/sids_forwarder.h"

namespace zk5 {

// "Forward Frames of This File": the satellite's frames of timestamped KISS
// captures go, each with its reception time, into the forwarding queue on
// disk and on to the SIDS server as it takes them. A frame without a time
// cannot be reported and is counted instead.
class FileForwarding : public QObject {
  Q_OBJECT
 public:
  explicit FileForwarding(QObject* parent) : QObject(parent) {}

  void Forward(const SidsSettings& settings, const std::string& queue_folder,
               const std::vector<std::string>& kiss_files);
  // Lets go of the queue, for a live run to take it over; what is still
  // queued stays on disk and is sent by whoever holds the queue next.
  void Release() { forwarder_.reset(); }

 signals:
  // What the forwarding has done so far, or why it could not start.
  void StatusChanged(const QString& text);

 private:
  void ShowStatus();

  std::unique_ptr<SidsForwarder> forwarder_;
  long untimed_ = 0;
  std::vector<std::string> unopened_;
};

}  // namespace zk5
