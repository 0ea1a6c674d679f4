#include "ui/long_work.h"

#include <utility>

namespace zk5 {

void StoreAccess::WhenWritable(Write write) {
  if (Leased() || running_put_off_) {
    put_off_.push_back(std::move(write));
    return;
  }
  write(store_);
}

void StoreAccess::EndLease() {
  --leases_;
  if (!Leased()) RunPutOffWrites();
}

// A write asked for while the put-off writes run goes after them; one of
// them that takes a new lease leaves the rest waiting for that lease's end.
void StoreAccess::RunPutOffWrites() {
  if (running_put_off_) return;
  running_put_off_ = true;
  while (!Leased() && !put_off_.empty()) {
    const Write write = std::move(put_off_.front());
    put_off_.pop_front();
    write(store_);
  }
  running_put_off_ = false;
}

}  // namespace zk5
