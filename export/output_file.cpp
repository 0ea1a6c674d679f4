#include "export/output_file.h"

#include <QFile>
#include <QString>

namespace zk5 {

OutputFile::OutputFile(const std::string& path) : to_stdout_(path == "-") {
  if (to_stdout_) return;
  file_ = std::make_unique<QSaveFile>(QFile::decodeName(path.c_str()));
  file_->open(QIODevice::WriteOnly);
}

void OutputFile::Write(std::string_view text) {
  if (failed_ || !IsOpen()) {
    failed_ = true;
    return;
  }
  if (to_stdout_) {
    failed_ = std::fwrite(text.data(), 1, text.size(), stdout) != text.size();
  } else {
    failed_ = file_->write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size());
  }
}

bool OutputFile::Commit() {
  if (to_stdout_) return std::fflush(stdout) == 0 && !failed_ && !std::ferror(stdout);
  if (!file_->isOpen()) return false;
  if (failed_) {
    Discard();
    return false;
  }
  return file_->commit();
}

void OutputFile::Discard() {
  if (to_stdout_ || !file_->isOpen()) return;
  file_->cancelWriting();
  file_->commit();
}

}  // namespace zk5
