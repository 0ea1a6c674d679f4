#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "archive/satnogs_db_archiving.h"

namespace zk5 {

// Archive > Fetch from SatNOGS DB: the satellite's frames fetched into the
// archive on the window's event loop, from the newest frame an earlier fetch
// took, with how far it has come and why it waits as it goes.
class ArchiveFetch : public QObject {
  Q_OBJECT
 public:
  explicit ArchiveFetch(QObject* parent) : QObject(parent) {}
  ~ArchiveFetch() override;

  // Starts a fetch; one whose settings are unfit, or whose archive cannot be
  // opened, ends at once (Finished says why).
  void Start(const std::string& archive_path, const SatnogsDbAccess& access);
  bool Running() const { return running_; }

 signals:
  // "fetching from the SatNOGS DB: 2 pages, 120 frames so far", with why it waits.
  void Progress(const QString& text);
  // "120 frames fetched in 2 pages: 118 frames added, 2 already there, 0
  // without a time", after why the fetch ended early, if it did. Never the token.
  void Finished(const QString& text);

 private:
  void Done(const FetchOutcome& outcome);
  void End(const std::string& text);

  std::string archive_path_;
  std::unique_ptr<Archive> archive_;
  std::unique_ptr<SatnogsDbArchiving> archiving_;
  bool running_ = false;
};

}  // namespace zk5
