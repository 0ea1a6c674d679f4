#include "input/whole_frame_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "input/kiss_deframer.h"

namespace zk5 {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// The size of the file up to the end of its last whole frame: its last FEND
// that follows a byte other than FEND. What comes after (the bytes of a frame
// never finished, FENDs with no frame between them) is to be cut. The whole
// size when the file holds no FEND at all, since bytes before a stream's
// first FEND are never read as a frame. nullopt when the file cannot be read.
std::optional<off_t> SizeOfWholeFrames(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  std::vector<std::uint8_t> block(64 * 1024);
  bool fend_met = false;  // going back from the end
  for (off_t end = status.st_size; end > 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(block.size()));
    const auto length = static_cast<std::size_t>(end - start);
    if (::pread(descriptor, block.data(), length, start) != static_cast<ssize_t>(length)) return std::nullopt;
    std::size_t at = length;
    if (!fend_met) {
      const void* fend = ::memrchr(block.data(), kFend, length);
      at = fend ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(fend) - block.data()) : 0;
      fend_met = fend != nullptr;
    }
    while (fend_met && at > 0) {
      --at;
      if (block[at] != kFend) return start + static_cast<off_t>(at) + 2;  // the byte and the FEND after it
    }
    end = start;
  }
  return fend_met ? 0 : status.st_size;
}

std::error_code WriteWholeAt(int descriptor, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastError();
    if (written == 0) return std::make_error_code(std::errc::no_space_on_device);
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return {};
}

}  // namespace

WholeFrameFile::WholeFrameFile(const std::string& path) {
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    open_error_ = LastError();
    return;
  }
  errno = 0;
  const std::optional<off_t> whole_size = SizeOfWholeFrames(descriptor_);
  if (!whole_size) {
    open_error_ = errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
  whole_size_ = *whole_size;
  cut_pending_ = ::lseek(descriptor_, 0, SEEK_END) != whole_size_;
  CutToWholeFrames();
}

WholeFrameFile::~WholeFrameFile() {
  if (IsOpen()) ::close(descriptor_);
}

std::error_code WholeFrameFile::Append(std::string_view frames) {
  std::error_code error = CutToWholeFrames();
  if (!error) error = WriteWholeAt(descriptor_, frames, whole_size_);
  if (!error && ::fdatasync(descriptor_) != 0) error = LastError();
  if (error) {
    cut_pending_ = true;
    CutToWholeFrames();
    return error;
  }
  whole_size_ += static_cast<off_t>(frames.size());
  return {};
}

std::error_code WholeFrameFile::CutToWholeFrames() {
  if (!cut_pending_) return {};
  if (::ftruncate(descriptor_, whole_size_) != 0) return LastError();
  cut_pending_ = false;
  return {};
}

}  // namespace zk5
