#pragma once

// A small file system of one's own, to fill up: a tmpfs mounted on a folder
// (which needs root), for the tests and the reliability harness. A test that
// cannot mount it skips:
//
//   SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
//   if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace zk5::peers {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, SizeOption(bytes).c_str()) == 0) {
      mounted_ = true;
    } else {
      problem_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Problem() const { return problem_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  // Gives the file system another size, its files kept: space comes back.
  bool Resize(std::size_t bytes) {
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, SizeOption(bytes).c_str()) == 0;
  }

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
  static std::string SizeOption(std::size_t bytes) { return "size=" + std::to_string(bytes); }

  std::string folder_;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace zk5::peers
