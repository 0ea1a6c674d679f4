#pragma once

#include <string>

namespace zk5 {

// What a RetryingPoster sends, oldest first: it posts the front item and
// drops it only once the server has taken it.
class OutgoingQueue {
 public:
  virtual ~OutgoingQueue() = default;

  virtual bool Empty() const = 0;
  // The request body of the oldest item; the queue must not be empty.
  virtual std::string FrontBody() const = 0;
  // The server took the oldest item.
  virtual void DropFront() = 0;
};

}  // namespace zk5
