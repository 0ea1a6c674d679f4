/*
 * Runs one SatNOGS DB fetch at a time. Start checks the access settings and opens the archive; if
 * either fails it ends at once through End with the reason. Otherwise it creates a
 * SatnogsDbArchiving, forwards its progress as Progress text, and starts the fetch with Done as
 * the callback. Done builds the summary and End clears running_ and emits Finished.
 */
#include "ui/archive_fetch.h"

#include <QFile>
#include <QTimer>

#include "settings/satnogs_db_settings.h"

namespace zk5 {

ArchiveFetch::~ArchiveFetch() = default;

void ArchiveFetch::Start(const std::string& archive_path, const SatnogsDbAccess& access) {
  // A Start while a fetch is running is ignored.
  if (running_) return;
  running_ = true;
  if (const std::optional<std::string> problem = SatnogsDbAccessProblem(access)) {
    End("nothing fetched from the SatNOGS DB: " + *problem);
    return;
  }
  archive_path_ = archive_path;
  ArchiveError error;
  archive_ = Archive::Open(archive_path_, error);
  if (!archive_) {
    End("the archive " + archive_path_ + " " + ArchiveErrorText(error) + ": nothing fetched");
    return;
  }
  const auto progress = [this](const FetchProgress& so_far) {
    emit Progress(QString::fromStdString("fetching from the SatNOGS DB: " + FetchProgressText(so_far)));
  };
  archiving_ = std::make_unique<SatnogsDbArchiving>(*archive_, access, std::nullopt, std::nullopt, progress);
  emit Progress("fetching from the SatNOGS DB...");
  archiving_->Fetch().Start([this](const FetchOutcome& outcome) { Done(outcome); });
}

// The fetch may not be destroyed from its own callback: it goes once the
// callback has returned.
void ArchiveFetch::Done(const FetchOutcome& outcome) {
  std::string text;
  if (archiving_->AddError())
    text = "the archive " + archive_path_ + " " + ArchiveErrorText(archiving_->AddError()) +
           ": nothing of the last page fetched added; ";
  if (!outcome.error.empty()) text += outcome.error + "; ";
  text += archiving_->CountsText(outcome);
  // Ownership moves into shared pointers held by a zero-delay timer, so both are destroyed on the
  // event loop after this callback returns, the archiving before the archive it writes into.
  std::shared_ptr<SatnogsDbArchiving> ended(archiving_.release());
  std::shared_ptr<Archive> archive(archive_.release());
  QTimer::singleShot(0, this, [ended, archive]() mutable {
    ended.reset();
    archive.reset();
  });
  End(text);
}

void ArchiveFetch::End(const std::string& text) {
  running_ = false;
  // The text is decoded as a file name would be, so an archive path in it reads correctly.
  emit Finished(QFile::decodeName(QByteArray::fromStdString(text)));
}

}  // namespace zk5
