#pragma once

#include <QElapsedTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_store.h"
#include "export/csv_table.h"
#include "export/export_listener.h"
#include "input/load_listener.h"
#include "input/load_progress.h"
#include "input/telemetry_session.h"
#include "ui/frame_log.h"

namespace zk5 {

// The window's record store and the one rule that lets a helper thread read
// it: while a reader holds a lease on the store, nothing writes it (an
// append would move the chunk list under the reader, an experiment frame
// change a record it has yet to read).
//
// The CSV export takes the lease for as long as its thread runs. Every write
// of the store is asked for here: WhenWritable runs it at once while no lease
// is held, and otherwise when the lease ends, all the writes put off in the
// order they were asked for. LongWork::Commands offers none of the commands
// that start over with the store (a load, a new live run) while a lease is
// held; what a live run receives, and the end of the run, wait here.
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

// The commands the window offers, as long work and a live run allow them.
struct CommandStates {
  // The loads and Connect to TNC, which start over with the store, and
  // Forward Frames of This File, which takes the forwarding queue a live
  // run holds.
  bool start = true;
  // The CSV and TLM exports.
  bool export_records = true;
  bool disconnect = false;

  bool operator==(const CommandStates&) const = default;
};

// The window's long work: a load of capture files, a read of the archive
// and the CSV export. Each runs on the window's thread from its start to its
// end, and lets the window's pending events pass from within, at most every
// kEventPassIntervalMs (a read of the archive, whose reading thread fills a
// store of its own, lets them pass as they come), so that the window stays
// responsive. What the user
// does in such an event pass runs in the middle of the work, so:
//  - No load or export starts while one runs, and no load or second live
//    run while a live run holds the store: Commands says what the window
//    offers, and the window refuses the others, however they come.
//  - The export's thread reads the store under the lease of StoreAccess, so
//    nothing writes the store until the table is written: what a live run
//    receives meanwhile, and the end of a run the user disconnects, wait.
//  - Closing the window asks the work to stop (RequestStop): a load at its
//    next block, an export without replacing an earlier file.
// Work that runs longer than the progress delay shows how far it has come
// in the status line, after the usual text (a load) or the export's path;
// the usual text comes back when it ends.
class LongWork : private LoadListener, private ExportListener {
 public:
  // What long work shows in the window.
  class View {
   public:
    virtual ~View() = default;
    // The status line's usual text; a load sets it to each file's name.
    virtual const std::string& StatusText() const = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // Shows `text` in the status line until its usual text is shown again.
    virtual void ShowProgress(const std::string& text) = 0;
    // The files read since the last refresh are in the store; the fewest
    // records one of them left there is `lowest_count` (at least 1), so the
    // navigation can fall as far as a refresh after each file would have
    // let it.
    virtual void RefreshAfterLoad(int lowest_count) = 0;
    // A load or an export started or ended: the commands follow Commands.
    virtual void UpdateCommands() = 0;
    // Work on all the records of a load, once they are in the store, done
    // in steps of a few milliseconds with the window's events passing
    // between them, before the load ends: the next step; false once no step
    // is left.
    virtual bool FinishLoadStep() { return false; }
  };

  LongWork(TelemetrySession& session, FrameLog& frame_log, View& view)
      : session_(session), frame_log_(frame_log), view_(view) {}

  // For every write of the store besides a load's.
  StoreAccess& Access() { return store_access_; }

  bool Working() const { return loading_ || store_access_.Leased(); }
  CommandStates Commands(bool live_running) const;

  // Loads the runs one after the other into the store, as one batch, and
  // tells the frames accepted to the frame log.
  BatchOutcome Load(const std::vector<CaptureRun>& runs);
  // Reads records into a new store on a helper thread while the window's
  // events pass, and puts it in the place of the session's store when the
  // read has ended (also when it failed: the store then holds what was read).
  // `read` runs on that thread; it may not touch the window.
  void LoadRead(const std::function<void(RecordStore&)>& read);
  ExportOutcome ExportCsv(const ExportSource& source, ChannelNames names, std::string_view decimal_separator,
                          TimeColumn times);
  void RequestStop() { stop_requested_ = true; }

  // How long work runs before it shows its progress.
  void SetProgressDelay(int milliseconds) { progress_delay_ms_ = milliseconds; }

 private:
  // LoadListener
  void FileStarted(const std::string& path) override;
  void BlockRead(std::size_t bytes) override { load_progress_->BlockRead(bytes); }
  void PassPendingEvents() override;
  void KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t received_ms) override;
  void FileFinished() override;
  // LoadListener and ExportListener
  bool StopRequested() const override { return stop_requested_; }
  // ExportListener
  void RecordsWritten(int written, int total) override;

  void Begin(std::function<std::string()> progress_text);
  void End();
  void ShowPendingChanges();
  void FinishLoad();
  void ShowProgressWhenDue();
  void SetBusy(bool busy);

  TelemetrySession& session_;
  FrameLog& frame_log_;
  View& view_;
  StoreAccess store_access_{session_.Store()};  // the export's lease; the live run's writes
  bool loading_ = false;
  bool busy_ = false;
  bool stop_requested_ = false;
  std::optional<std::string> pending_status_;      // a file's name, for the next event pass
  std::optional<int> lowest_count_since_refresh_;  // set while a finished file awaits its refresh
  std::function<std::string()> progress_text_;     // while a load or an export runs
  std::optional<LoadProgress> load_progress_;
  int records_written_ = 0;  // of the CSV export that runs
  int records_to_write_ = 0;
  QElapsedTimer since_work_start_;
  // A load or an export that has run this long shows how far it has come;
  // shorter work shows nothing extra.
  int progress_delay_ms_ = 500;
  QElapsedTimer since_event_pass_;
  QElapsedTimer since_refresh_;
};

}  // namespace zk5
