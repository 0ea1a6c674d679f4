/*
 * Turns the bytes read from each started file into a progress text. The sizes of the batch's
 * regular files are looked up once and used for a percentage of the whole; mebibytes read are
 * shown when no file has a known size.
 */
#include "input/load_progress.h"

#include <sys/stat.h>

#include <algorithm>

namespace zk5 {
namespace {

constexpr long long kMebibyte = 1024 * 1024;

}  // namespace

long long RegularFileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

const std::vector<long long>& LoadProgress::Sizes() {
  if (!sizes_) {
    sizes_.emplace();
    for (const std::string& path : paths_) sizes_->push_back(RegularFileSize(path));
  }
  return *sizes_;
}

std::string LoadProgress::Text() {
  const std::vector<long long>& sizes = Sizes();
  long long done = 0;
  long long whole = 0;
  long long known_sizes = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Files not yet started count as having read nothing.
    const long long read = i < read_.size() ? read_[i] : 0;
    const long long size = sizes[i];
    known_sizes += std::max(size, 0LL);
    done += read;
    whole += std::max(size, read);  // a file may have grown since its size was looked up
  }
  // Pipes only, with 5 MiB read: known_sizes is 0 and the text is "5 MiB".
  if (known_sizes == 0) return std::to_string(done / kMebibyte) + " MiB";
  // With sizes 100 and 300 and 50 bytes read from the first file, done is 50 and whole is 400,
  // giving "12 %". Here whole includes every known size, so it is above zero.
  return std::to_string(std::min(done * 100 / whole, 99LL)) + " %";
}

}  // namespace zk5
