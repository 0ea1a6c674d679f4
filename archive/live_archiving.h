#pragma once

// A live run's frames into the archive as they arrive, each committed on its
// own: a kill loses at most the frame being written. A frame that cannot be
// written (the archive locked by an import for longer than the short wait
// of a live run, a full disk) waits in memory and goes with the next one.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/archive.h"

namespace zk5 {

class LiveArchiving {
 public:
  // A live run waits this long for an import that holds the archive.
  static constexpr int kLockWaitMs = 100;

  LiveArchiving(Archive& archive, std::string station, std::string run_name);

  // Adds the frame and every frame still waiting; the error when they could
  // not be written (they wait for the next call).
  ArchiveError Add(std::span<const std::uint8_t> ax25, std::int64_t received_ms);
  // Puts the frame with those waiting, for the next Add or Flush to write in
  // one transaction with them: frames that arrive together cost one commit.
  void Hold(std::span<const std::uint8_t> ax25, std::int64_t received_ms);
  // Writes what waits, at the end of the run.
  ArchiveError Flush();

  std::size_t Waiting() const { return waiting_.size(); }
  const ImportCounts& Counts() const { return counts_; }

 private:
  struct WaitingFrame {
    std::vector<std::uint8_t> bytes;
    std::int64_t received_ms;
  };

  Archive& archive_;
  std::string station_;
  std::string run_name_;
  std::vector<WaitingFrame> waiting_;
  ImportCounts counts_;
};

}  // namespace zk5
