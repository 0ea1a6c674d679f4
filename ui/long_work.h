#pragma once

#include <deque>
#include <functional>

#include "core/record_store.h"

namespace zk5 {

// The window's record store and the one rule that lets a helper thread read
// it: while a reader holds a lease on the store, nothing writes it (an
// append would move the chunk list under the reader, an experiment frame
// change a record it has yet to read).
//
// The CSV export takes the lease for as long as its thread runs. Every write
// of the store is asked for here: WhenWritable runs it at once while no lease
// is held, and otherwise when the lease ends, all the writes put off in the
// order they were asked for. The window refuses the commands that start
// over with the store (a load, a new live run) while a lease is held; what a
// live run receives, and the end of the run, wait here.
//
// Reading the store on the window's thread needs no lease: the reader thread
// only reads it too.
class StoreAccess {
 public:
  using Write = std::function<void(RecordStore&)>;

  explicit StoreAccess(RecordStore& store) : store_(store) {}
  StoreAccess(const StoreAccess&) = delete;
  StoreAccess& operator=(const StoreAccess&) = delete;

  // The store for a reader thread, from the lease's start to its end; the
  // end runs the writes put off meanwhile.
  class ReadLease {
   public:
    ~ReadLease() { access_.EndLease(); }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    const RecordStore& Store() const { return access_.store_; }

   private:
    friend class StoreAccess;
    explicit ReadLease(StoreAccess& access) : access_(access) { ++access_.leases_; }

    StoreAccess& access_;
  };

  [[nodiscard]] ReadLease LeaseForReading() { return ReadLease(*this); }
  bool Leased() const { return leases_ > 0; }

  // Runs `write` on the store now, or when the last lease ends.
  void WhenWritable(Write write);

  const RecordStore& Store() const { return store_; }

 private:
  void EndLease();
  void RunPutOffWrites();

  RecordStore& store_;
  int leases_ = 0;
  std::deque<Write> put_off_;
  bool running_put_off_ = false;
};

}  // namespace zk5
