#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "export/sids_forwarder.h"
#include "input/kiss_reader.h"

namespace zk5 {

// "Forward Frames of This File": the satellite's frames of timestamped KISS
// captures go, each with its reception time, into the forwarding queue on
// disk and on to the SIDS server as it takes them. A frame without a time
// cannot be reported and is counted instead. The files are read a block at a
// time, one block an event pass, so that the window stays responsive
// whatever their size; a forwarding that takes longer than half a second
// shows how far the files' frames have come.
class FileForwarding : public QObject {
  Q_OBJECT
 public:
  static constexpr int kProgressDelayMs = 500;

  explicit FileForwarding(QObject* parent);

  void Forward(const SidsSettings& settings, const std::string& queue_folder,
               const std::vector<std::string>& kiss_files);
  // Lets go of the queue, for a live run to take it over; what is still
  // queued stays on disk and is sent by whoever holds the queue next. The
  // files still being read are queued first; frames the queue could not
  // store are said, as they are lost.
  void Release();

 signals:
  // What the forwarding has done so far, or why it could not start.
  void StatusChanged(const QString& text);

 private:
  bool StartForwarder(const SidsSettings& settings, const std::string& queue_folder);
  void ReadABlock();
  // Queues the frames of the next block of the files; false once every file
  // has been read.
  bool ForwardNextBlock();
  void ShowStatus();
  QString ProgressText() const;

  std::unique_ptr<SidsForwarder> forwarder_;
  std::deque<std::string> files_to_read_;
  std::unique_ptr<SatelliteFrameReader> reader_;  // of the file being read
  std::vector<char> block_buffer_;
  QTimer reading_;
  // The frames of the files, counted as the forwarder's posts: they are
  // forwarded once Forwarded() reaches `last_frame_`.
  long first_frame_ = 0;
  long last_frame_ = 0;
  QElapsedTimer since_forward_;
  // Of the files being forwarded: their frames without a time, and those
  // that could not be opened.
  long untimed_ = 0;
  std::vector<std::string> unopened_;
};

}  // namespace zk5
