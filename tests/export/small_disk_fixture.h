#pragma once

// A disk that fills up: a tmpfs of a few KiB the test mounts on a folder of
// its own and unmounts at the end. Mounting needs root; a test skips itself
// when Mounted() is false.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zk5::fixtures {

class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder, int kib = 64) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(kib) + "k";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

  // Takes every free byte but `bytes_left` (rounded down to whole pages)
  // with a file of its own.
  void Fill(std::size_t bytes_left = 0) {
    const int filler = ::open(FillerPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string page(4096, 'x');
    while (::write(filler, page.data(), page.size()) > 0) {
    }
    const off_t size = ::lseek(filler, 0, SEEK_END);
    const off_t left = static_cast<off_t>(bytes_left / 4096 * 4096);
    if (::ftruncate(filler, size > left ? (size - left) / 4096 * 4096 : 0) != 0) ::perror("ftruncate");
    ::close(filler);
  }
  // Gives the filler's space back.
  void Free() { std::filesystem::remove(FillerPath()); }

 private:
  std::string FillerPath() const { return folder_ + "/filler"; }

  std::string folder_;
  bool mounted_ = false;
};

}  // namespace zk5::fixtures
