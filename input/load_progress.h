#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zk5 {

// How far a batch load has come, as a share of the batch's bytes, kept from
// what the load tells its listener (FileStarted, BlockRead). The files' sizes
// are looked up only when the progress is first asked for, so a load that
// ends before anybody asks pays for nothing but a sum per block.
//
// A file of unknown size (a pipe, a device) counts with the bytes read from
// it so far, in what is done and in the whole alike: only what is known of it
// takes part. When the batch has no bytes of known size at all (pipes only),
// a share means nothing, and the progress is the bytes read instead.
class LoadProgress {
 public:
  explicit LoadProgress(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  void FileStarted() { read_.push_back(0); }
  void BlockRead(std::size_t bytes) { read_.back() += static_cast<long long>(bytes); }

  // "42 %" (rounded down, at most 99 %: the end of a load shows its own
  // text), or "17 MiB" when no bytes of the batch have a known size.
  std::string Text();

 private:
  const std::vector<long long>& Sizes();

  std::vector<std::string> paths_;
  std::vector<long long> read_;                  // per file started so far
  std::optional<std::vector<long long>> sizes_;  // per file, -1 when unknown
};

// The size of a regular file; -1 for anything else, or a file that is gone.
long long RegularFileSize(const std::string& path);

}  // namespace zk5
