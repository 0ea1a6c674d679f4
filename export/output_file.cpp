#include "export/output_file.h"

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace zk5 {

OutputFile::OutputFile(const std::string& path) : to_stdout_(path == "-") {
  if (to_stdout_) return;
  file_ = std::make_unique<QSaveFile>(QFile::decodeName(path.c_str()));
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
  if (!file_->commit()) Fail();
  return !failed_;
}

void OutputFile::Discard() {
  if (to_stdout_ || !file_->isOpen()) return;
  file_->cancelWriting();
  file_->commit();
}

}  // namespace zk5
