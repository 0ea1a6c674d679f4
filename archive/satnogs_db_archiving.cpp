/*
 * Connects a SatNOGS DB fetch to the archive. The constructor gives the fetch the archive's newest
 * SatNOGS DB time together with the requested bounds, and hands it AddPage as the page callback.
 * AddPage stores each page in one transaction, adds to counts_ across pages, and returns false
 * when a page fails.
 */
#include "archive/satnogs_db_archiving.h"

namespace zk5 {
namespace {

std::vector<SatnogsDbFrame> ArchiveFramesOf(const std::vector<FetchedFrame>& page) {
  std::vector<SatnogsDbFrame> frames;
  frames.reserve(page.size());
  for (const FetchedFrame& fetched : page)
    frames.push_back({fetched.frame, fetched.received_ms, fetched.observer, fetched.station_id});
  return frames;
}

std::string Counted(long count, const char* thing) {
  // "1 page", "2 pages".
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

// fetch_ is declared after counts_ and add_error_, so both already exist when the lambda it holds
// can run.
SatnogsDbArchiving::SatnogsDbArchiving(Archive& archive, const SatnogsDbAccess& access,
                                       std::optional<std::int64_t> from_ms, std::optional<std::int64_t> to_ms,
                                       SatnogsDbFetch::ProgressCallback progress)
    : archive_(archive),
      fetch_(
          access, FetchSpan{archive.NewestSatnogsDbTime(), from_ms, to_ms},
          [this](const std::vector<FetchedFrame>& page) { return AddPage(page); }, std::move(progress)) {}

bool SatnogsDbArchiving::AddPage(const std::vector<FetchedFrame>& page) {
  // Set on every page; a false return is how the fetch learns to stop.
  add_error_ = archive_.AddSatnogsDbPage(ArchiveFramesOf(page), counts_);
  return !add_error_;
}

std::string SatnogsDbArchiving::CountsText(const FetchOutcome& outcome) const {
  return FetchCountsText(outcome.counts) + ": " + ImportCountsText(counts_);
}

std::string FetchProgressText(const FetchProgress& progress) {
  std::string text =
      Counted(progress.counts.pages, "page") + ", " + Counted(progress.counts.frames, "frame") + " so far";
  // The reason for waiting is added only while the fetch is waiting.
  if (!progress.waiting.empty()) text += "; " + progress.waiting;
  return text;
}

}  // namespace zk5
