#pragma once

// A small tmpfs the harness mounts itself (as root), for full disks: a filler
// file takes all of its room but what is asked for, and gives it back when
// removed. Not mounted where mounting is not permitted.

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zk5::reliability {

class SmallDisk {
 public:
  SmallDisk(const std::string& folder, int size_kib) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(size_kib) + "k";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool IsMounted() const { return mounted_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  // Fills the disk but `free_kib`.
  void FillBut(long free_kib) {
    const long filler_kib = FreeKiB() - free_kib;
    if (filler_kib <= 0) return;
    std::ofstream(PathOf(kFiller), std::ios::binary) << std::string(static_cast<std::size_t>(filler_kib) * 1024, 'F');
  }
  // Gives the filler's room back.
  void Free() { std::filesystem::remove(PathOf(kFiller)); }

  long FreeKiB() const {
    struct statvfs figures {};
    if (::statvfs(folder_.c_str(), &figures) != 0) return 0;
    return static_cast<long>(figures.f_bavail * figures.f_frsize / 1024);
  }

 private:
  static constexpr const char* kFiller = "filler";
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace zk5::reliability
