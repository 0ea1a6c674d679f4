#pragma once

// A small file system of the test's own, to fill up: a tmpfs mounted on a
// folder of a TempDir (which needs root). A test that cannot mount it skips:
//
//   SmallTmpfs disk(dir.PathOf("disk"), 64 * 1024);
//   if (!disk.Mounted()) GTEST_SKIP() << disk.Problem();

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace zk5::fixtures {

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

 private:
  static std::string SizeOption(std::size_t bytes) { return "size=" + std::to_string(bytes); }

  std::string folder_;
  bool mounted_ = false;
  std::string problem_;
};

}  // namespace zk5::fixtures
