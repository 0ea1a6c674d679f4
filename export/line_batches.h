#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "export/outgoing_queue.h"

namespace zk5 {

// Lines of text gathered into batches of at most `lines_per_batch` lines, the
// oldest batch first: what goes to an InfluxDB write endpoint, one batch a
// request. Lines added while a batch is out join the newest batch, so a slow
// server gets fewer, larger requests.
class LineBatches : public OutgoingQueue {
 public:
  static constexpr int kInfluxLinesPerBatch = 5000;

  explicit LineBatches(int lines_per_batch = kInfluxLinesPerBatch) : lines_per_batch_(lines_per_batch) {}

  // One line, with its line feed.
  void Add(std::string_view line);

  bool Empty() const override { return batches_.empty(); }
  // The oldest batch's text; from now on the batch takes no more lines, as
  // its text is out.
  std::string SealFrontBody() override;
  void DropFront() override;
  void SkipFront() override;

  // Whole batches waiting, the newest one counted even when it is not full.
  std::size_t BatchCount() const { return batches_.size(); }
  long PendingLines() const { return pending_lines_; }
  long SentLines() const { return sent_lines_; }
  // Lines of batches the server refused for good.
  long SkippedLines() const { return skipped_lines_; }

 private:
  struct Batch {
    std::string text;
    int lines = 0;
  };

  void RemoveFront();

  int lines_per_batch_;
  std::deque<Batch> batches_;
  bool front_taken_ = false;
  long pending_lines_ = 0;
  long sent_lines_ = 0;
  long skipped_lines_ = 0;
};

}  // namespace zk5
