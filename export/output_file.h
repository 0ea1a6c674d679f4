#pragma once

#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zk5 {

// An output that appears whole or not at all: text goes to a temporary file
// beside the target, which replaces the target only once everything has been
// written, so a failure never destroys an earlier file of the same name. The
// path "-" means standard output. A target that is there and is no regular
// file (/dev/null, a named pipe, a terminal) is written directly: replacing
// it would put a plain file where the device or pipe was.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);

  bool IsOpen() const { return to_stdout_ || file_->isOpen(); }
  void Write(std::string_view text);
  // Puts the file in place (or flushes standard output); false when anything
  // could not be written.
  bool Commit();
  // Why the output could not be written ("No space left on device"); empty
  // while nothing failed.
  const std::string& Error() const { return error_; }
  // Drops what was written: the temporary file goes, the target stays as it
  // was (standard output cannot take anything back).
  void Discard();

 private:
  bool to_stdout_;
  void Fail();

  bool failed_ = false;
  std::string error_;
  std::unique_ptr<QFileDevice> file_;
  QSaveFile* save_file_ = nullptr;  // file_ when it replaces its target on commit, else nullptr
};

}  // namespace zk5
