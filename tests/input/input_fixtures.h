#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "input/kiss_reader.h"
#include "input/load_listener.h"

namespace zk5::fixtures {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
 public:
  // A new folder of its own: a name made of the process id alone could be
  // one a killed test of an earlier process with that id left behind, with
  // its files still in it.
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "zk5-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp", name, {errno, std::generic_category()});
    path_ = name;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The frame as a line of the window's frame log: each byte as two upper-case
// hexadecimal digits and a blank.
inline std::string FrameLogLine(std::span<const std::uint8_t> ax25) {
  std::string line;
  char pair[4];
  for (const std::uint8_t byte : ax25) {
    std::snprintf(pair, sizeof pair, "%02X ", byte);
    line += pair;
  }
  return line;
}

// Remembers everything a load told it.
class RecordingListener : public LoadListener {
 public:
  struct Accepted {
    int count;
    std::string log_line;
  };

  void FileStarted(const std::string& path) override { started.push_back(path); }
  void BlockRead(std::size_t bytes) override { bytes_read += bytes; }
  void PassPendingEvents() override { ++passes; }
  void KissFrameAccepted(int count, std::span<const std::uint8_t> ax25, std::int64_t) override {
    accepted.push_back({count, FrameLogLine(ax25)});
  }
  void FileFinished() override { ++finished; }
  bool StopRequested() const override { return stop_after_first_file && finished >= 1; }

  std::vector<std::string> started;
  std::vector<Accepted> accepted;
  std::size_t bytes_read = 0;
  int passes = 0;
  int finished = 0;
  bool stop_after_first_file = false;
};

}  // namespace zk5::fixtures
