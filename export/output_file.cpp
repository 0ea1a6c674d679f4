#include "export/output_file.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zk5 {

namespace {

bool IsThereButNoRegularFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : to_stdout_(path == "-") {
  if (to_stdout_) return;
  const QString name = QFile::decodeName(path.c_str());
  if (IsThereButNoRegularFile(path)) {
    file_ = std::make_unique<QFile>(name);
  } else {
    auto save_file = std::make_unique<QSaveFile>(name);
    save_file_ = save_file.get();
    file_ = std::move(save_file);
  }
  errno = 0;
  if (!file_->open(QIODevice::WriteOnly)) Fail();
}

// Keeps the reason of the first failure: the system's word for the call that
// failed (each call below starts with errno at 0), else the file's.
void OutputFile::Fail() {
  const int error_number = errno;
  failed_ = true;
  if (!error_.empty()) return;
  if (error_number != 0) {
    error_ = std::strerror(error_number);
  } else {
    error_ = to_stdout_ ? "write error" : file_->errorString().toStdString();
  }
}

void OutputFile::Write(std::string_view text) {
  if (failed_ || !IsOpen()) {
    failed_ = true;
    return;
  }
  errno = 0;
  const bool written =
      to_stdout_ ? std::fwrite(text.data(), 1, text.size(), stdout) == text.size()
                 : file_->write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  if (!written) Fail();
}

bool OutputFile::Commit() {
  errno = 0;
  if (to_stdout_) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail();
    return !failed_;
  }
  if (!file_->isOpen()) return false;
  // The buffered rest is written on its own first: a write that fails is
  // then said as such, not as a failed commit.
  if (!failed_ && !file_->flush()) Fail();
  if (failed_) {
    Discard();
    return false;
  }
  errno = 0;
  if (save_file_ != nullptr ? !save_file_->commit() : (file_->close(), file_->error() != QFileDevice::NoError)) Fail();
  return !failed_;
}

// A device or pipe written directly cannot take back what it was given.
void OutputFile::Discard() {
  if (to_stdout_ || save_file_ == nullptr || !file_->isOpen()) return;
  save_file_->cancelWriting();
  save_file_->commit();
}

}  // namespace zk5
