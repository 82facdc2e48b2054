#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace ostrevane::adapter {

// The program of a child process could not be started (not found, not executable, ...).
// A child that started and then failed is no such error: its exit status tells.
class ChildStartError : public std::system_error {
 public:
  using std::system_error::system_error;
};

// Flushes this process's own standard output and error (C++ streams and C stdio), so that what
// it printed comes before whatever a child writes to the same streams. Call before start().
void flushStandardStreams();

// A child process started without a shell: it runs in the current directory with this process's
// standard streams, environment variables, and signal mask and SIGPIPE action (those of before
// installTerminationSignals). Until it has been waited for, the termination signals this process
// receives are forwarded to it (termination_signals.hpp). Move-only; destroying a child that was
// not waited for waits for it, so no zombie is left behind.
class ChildProcess {
 public:
  // Starts `arguments[0]`, looked up in PATH when it holds no "/", with the other words as its
  // arguments, unchanged. Throws std::invalid_argument when `arguments` is empty and
  // ChildStartError when the program cannot be started.
  static ChildProcess start(const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits until the child ends and returns its exit status; a child ended by signal N gives
  // 128 + N, as shells report it. Later calls return the same status.
  int wait();

 private:
  explicit ChildProcess(int pid) : m_pid(pid) {}

  int m_pid = -1;
  int m_status = -1;
};

}  // namespace ostrevane::adapter
