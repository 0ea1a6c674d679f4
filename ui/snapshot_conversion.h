#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "ui/snapshot_files.h"

namespace zk5 {

// Runs the outside converter on a saved snapshot in the background: the
// window goes on at once and hears the outcome when the converter has ended.
// A conversion succeeded only when the converter exited normally with 0 and
// the PNG it was to write exists. A converter that has not ended after the
// time limit is stopped, and the conversion failed.
class SnapshotConversion : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDefaultTimeLimitMs = 60'000;

  using Done = std::function<void(bool converted)>;

  // Starts the converter on `paths.bmp`, its arguments passed as a list (no
  // shell). False, and nothing runs, when the converter cannot be started;
  // otherwise `done` is called once, when it has ended or been stopped.
  static bool Start(QObject* parent, const SnapshotPaths& paths, int time_limit_ms, Done done);

 private:
  SnapshotConversion(QObject* parent, std::string expected_output, Done done);

  std::string expected_output_;
  Done done_;
};

}  // namespace zk5
