#include "ui/long_work.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <thread>
#include <utility>

namespace zk5 {
namespace {

// While a file loads, pending window events run whenever this much time has
// gone by since they last ran: often enough to keep the window responsive,
// rarely enough that a load of many small frames does not pay for a pass each.
constexpr qint64 kEventPassIntervalMs = 8;
// What files change in the window is shown at most this often during a
// batch: a refresh and its drawing cost a few milliseconds each time.
constexpr qint64 kBatchRefreshIntervalMs = 16;
// Between the path in the status line and the progress of long work.
constexpr std::string_view kProgressSeparator = "  ";

std::vector<std::string> PathsOf(const std::vector<CaptureRun>& runs) {
  std::vector<std::string> paths;
  for (const CaptureRun& run : runs) paths.insert(paths.end(), run.paths.begin(), run.paths.end());
  return paths;
}

}  // namespace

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

// No load or export may start while one runs, and no load or second link
// while a live run owns the store.
CommandStates LongWork::Commands(bool live_running) const {
  const bool working = Working();
  return {.start = !working && !live_running, .export_records = !working, .disconnect = live_running};
}

BatchOutcome LongWork::Load(const std::vector<CaptureRun>& runs) {
  loading_ = true;
  load_progress_.emplace(PathsOf(runs));
  Begin([this] { return view_.StatusText() + std::string(kProgressSeparator) + load_progress_->Text(); });
  BatchOutcome outcome;
  for (const CaptureRun& run : runs) {
    const BatchOutcome run_outcome = session_.LoadCaptureBatch(run.kind, run.paths, *this);
    outcome.unopened.insert(outcome.unopened.end(), run_outcome.unopened.begin(), run_outcome.unopened.end());
    outcome.satnogs = run_outcome.satnogs;
    if (stop_requested_) break;
  }
  // The refresh after a large load fills the chart, a pause of its own (some
  // 15 ms at a million records): events pass first, so that the load's last
  // stretch and the refresh do not add up to one long pause.
  QCoreApplication::processEvents();
  ShowPendingChanges();
  FinishLoad();
  loading_ = false;
  End();
  return outcome;
}

// The read runs on a thread of its own, into a store nobody else sees, and
// the window's events pass in a loop of their own meanwhile; the store is
// swapped in once the thread has ended. A read cannot be stopped: the
// archive's largest take about a second.
void LongWork::LoadRead(const std::function<void(RecordStore&)>& read) {
  loading_ = true;
  Begin([this] { return view_.StatusText() + std::string(kProgressSeparator) + "reading..."; });
  RecordStore read_store;
  QEventLoop waiting;
  QTimer progress;
  QObject::connect(&progress, &QTimer::timeout, [this] { ShowProgressWhenDue(); });
  progress.start(kBatchRefreshIntervalMs);
  // The quit is named, not passed as a member pointer: Qt then makes and
  // delivers the queued call in its own library, where ThreadSanitizer sees
  // the hand-over from the reading thread as Qt's.
  std::thread reader([&] {
    read(read_store);
    QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
  });
  waiting.exec();
  reader.join();
  session_.Store() = std::move(read_store);
  view_.RefreshAfterLoad(std::max(session_.Store().RecordCount(), 1));
  FinishLoad();
  loading_ = false;
  End();
}

// The steps run while the load still holds the commands back; closing the
// window stops them.
void LongWork::FinishLoad() {
  while (!stop_requested_ && view_.FinishLoadStep()) PassPendingEvents();
}

// The table is written from the store on a helper thread, which reads it
// under the lease: what a live run receives meanwhile is decoded when the
// lease ends.
ExportOutcome LongWork::ExportCsv(const ExportSource& source, ChannelNames names, std::string_view decimal_separator,
                                  TimeColumn times) {
  records_written_ = 0;
  const std::string path = CsvExportPath(source, times);
  ExportOutcome outcome;
  {
    const StoreAccess::ReadLease lease = store_access_.LeaseForReading();
    Begin([this, path] {
      return path + std::string(kProgressSeparator) + RecordShareText(records_written_, records_to_write_);
    });
    outcome = ExportCsvTable(source, names, lease.Store(), decimal_separator, *this, times);
  }
  End();
  return outcome;
}

void LongWork::FileStarted(const std::string& path) {
  load_progress_->FileStarted();
  pending_status_ = path;
  PassPendingEvents();
}

// Nothing is painted between two event passes, so what a file changes in the
// window (its name in the status line, the refresh after it) waits for an
// event pass, at most one every kBatchRefreshIntervalMs, or for the end of the
// batch: a batch of many small files updates the window about as often as a
// screen shows a new frame, not once per file.
void LongWork::PassPendingEvents() {
  if (since_event_pass_.isValid() && since_event_pass_.elapsed() < kEventPassIntervalMs) return;
  if (!since_refresh_.isValid() || since_refresh_.elapsed() >= kBatchRefreshIntervalMs) {
    ShowPendingChanges();
    ShowProgressWhenDue();
  }
  QCoreApplication::processEvents();
  since_event_pass_.start();
}

void LongWork::ShowPendingChanges() {
  since_refresh_.start();
  if (pending_status_) view_.ShowStatus(*std::exchange(pending_status_, std::nullopt));
  if (lowest_count_since_refresh_) view_.RefreshAfterLoad(*std::exchange(lowest_count_since_refresh_, std::nullopt));
}

void LongWork::KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t) {
  frame_log_.Add(count, ax25);
}

// The refresh after a file waits for the next event pass; the smallest count
// a file left behind is kept so the navigation position falls as far as it
// would have with a refresh after every file.
void LongWork::FileFinished() {
  const int count = std::max(session_.Store().RecordCount(), 1);
  lowest_count_since_refresh_ = std::min(lowest_count_since_refresh_.value_or(count), count);
}

void LongWork::RecordsWritten(int written, int total) {
  records_written_ = written;
  records_to_write_ = total;
  PassPendingEvents();
}

void LongWork::Begin(std::function<std::string()> progress_text) {
  view_.UpdateCommands();
  SetBusy(true);
  progress_text_ = std::move(progress_text);
  since_work_start_.start();
  since_event_pass_.invalidate();  // a load's first file name shows at once
  since_refresh_.invalidate();
}

// The progress gives way to the status line's usual text.
void LongWork::End() {
  progress_text_ = nullptr;
  view_.ShowStatus(view_.StatusText());
  view_.UpdateCommands();
  SetBusy(false);
}

void LongWork::ShowProgressWhenDue() {
  if (!progress_text_ || since_work_start_.elapsed() < progress_delay_ms_) return;
  view_.ShowProgress(progress_text_());
}

void LongWork::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace zk5
