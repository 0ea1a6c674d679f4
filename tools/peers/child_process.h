#pragma once

// A peer program run by a test with fork and exec, its standard output read
// through a pipe as it comes. Unlike QProcess, a plain fork is one that
// ThreadSanitizer follows: the tests of code with threads of its own start
// their peers this way. The child ends with the test's process, should that
// die first.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zk5::peers {

class ChildProcess {
 public:
  // Starts `program` (looked up in PATH) with `arguments`; its standard error
  // goes where its standard output goes, to `output_file` when given, else
  // into the pipe Output() reads.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& output_file = {}) {
    int pipe_ends[2] = {-1, -1};
    if (output_file.empty() && ::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) RunInChild(program, arguments, output_file, pipe_ends[1], parent);
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    output_ = pipe_ends[0];
    if (output_ >= 0) ::fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~ChildProcess() {
    Stop(SIGKILL, std::chrono::seconds(10));
    if (output_ >= 0) ::close(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Running() {
    Reap(WNOHANG);
    return pid_ > 0;
  }
  // Sends the signal and waits for the end, at most `longest`, then kills.
  void Stop(int signal, std::chrono::milliseconds longest) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    if (!WaitForExit(longest)) {
      ::kill(pid_, SIGKILL);
      Reap(0);
    }
  }
  bool WaitForExit(std::chrono::milliseconds longest) {
    const auto deadline = std::chrono::steady_clock::now() + longest;
    while (Running()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // What the child has written since the last call.
  std::string Output() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; output_ >= 0 && (n = ::read(output_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  [[noreturn]] static void RunInChild(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::string& output_file, int pipe_end, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int output =
        output_file.empty() ? pipe_end : ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
  }

  void Reap(int options) {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, options) == pid_) pid_ = -1;
  }

  pid_t pid_ = -1;
  int output_ = -1;
};

// Runs the program to its end, at most `longest`; what it wrote.
inline std::string OutputOfRun(const std::string& program, const std::vector<std::string>& arguments,
                               std::chrono::milliseconds longest) {
  ChildProcess child(program, arguments);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + longest;
  while (child.Running() && std::chrono::steady_clock::now() < deadline) {
    output += child.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return output + child.Output();
}

}  // namespace zk5::peers
