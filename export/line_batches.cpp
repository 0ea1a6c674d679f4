/*
 * Keeps lines for an OutgoingQueue. Add fills the newest batch and SealFrontBody hands out the
 * oldest one. DropFront or SkipFront then removes it, moving its lines from pending to sent or to
 * skipped.
 */
#include "export/line_batches.h"

namespace zk5 {

void LineBatches::Add(std::string_view line) {
  // A lone batch whose text SealFrontBody already handed out is closed, so any line added now
  // starts a new batch.
  const bool newest_is_open =
      !batches_.empty() && batches_.back().lines < lines_per_batch_ && !(batches_.size() == 1 && front_taken_);
  if (!newest_is_open) batches_.emplace_back();
  batches_.back().text += line;
  ++batches_.back().lines;
  ++pending_lines_;
}

std::string LineBatches::SealFrontBody() {
  front_taken_ = true;
  return batches_.front().text;
}

void LineBatches::DropFront() {
  sent_lines_ += batches_.front().lines;
  RemoveFront();
}

void LineBatches::SkipFront() {
  skipped_lines_ += batches_.front().lines;
  RemoveFront();
}

void LineBatches::RemoveFront() {
  pending_lines_ -= batches_.front().lines;
  batches_.pop_front();
  front_taken_ = false;
}

}  // namespace zk5
