#pragma once

#include <string>

namespace zk5 {

// What a RetryingPoster sends, oldest first: it posts the front item and
// drops it only once the server has taken it.
class OutgoingQueue {
 public:
  virtual ~OutgoingQueue() = default;

  virtual bool Empty() const = 0;
  // The request body of the oldest item, which is now on its way: from here
  // on it stays as it is (a queue that gathers items into it takes no more
  // into it). The queue must not be empty.
  virtual std::string SealFrontBody() = 0;
  // The server took the oldest item.
  virtual void DropFront() = 0;
  // The server refused the oldest item for good and it is given up (only by
  // a poster told to skip such items); a queue that counts what it gave up
  // tells it apart from DropFront.
  virtual void SkipFront() { DropFront(); }
};

}  // namespace zk5
