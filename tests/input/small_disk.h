#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace zk5::fixtures {

// A tmpfs of a few KiB mounted on a folder of its own: a disk that fills up.
// Mounting needs root; where it is not permitted, Mounted() is false and the
// test skips. Unmounted and removed afterwards.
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
  const std::string& Folder() const { return folder_; }
  // Gives the disk `kib` KiB in all: room comes back, or goes.
  bool Resize(int kib) {
    const std::string options = "remount,size=" + std::to_string(kib) + "k";
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace zk5::fixtures
