#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "adapter/child_process.hpp"

extern char** environ;

namespace ostrevane::adapter {
namespace {

// Waits for `pid`, retrying when a signal interrupts the wait; returns the shell-style status.
int waitForExit(int pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "cannot wait for a child process");
    }
  }
  if (WIFEXITED(raw)) {
    return WEXITSTATUS(raw);
  }
  if (WIFSIGNALED(raw)) {
    return 128 + WTERMSIG(raw);
  }
  return 128;  // not reached: waitpid without WUNTRACED reports only ended children
}

}  // namespace

void flushStandardStreams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
}

ChildProcess ChildProcess::start(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    throw std::invalid_argument("no program to start");
  }
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& word : arguments) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);

  // glibc's posix_spawnp reports a failed exec (ENOENT, EACCES, ...) as its own result, so a
  // program that cannot be started never shows up as a child with some exit status.
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    throw ChildStartError(error, std::generic_category(), "cannot start " + arguments.front());
  }
  return ChildProcess(static_cast<int>(pid));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_status(std::exchange(other.m_status, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (m_pid > 0) {
      try {
        waitForExit(m_pid);
      } catch (const std::system_error&) {
      }
    }
    m_pid = std::exchange(other.m_pid, -1);
    m_status = std::exchange(other.m_status, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0) {
    try {
      waitForExit(m_pid);
    } catch (const std::system_error&) {
    }
  }
}

int ChildProcess::wait() {
  if (m_pid > 0) {
    m_status = waitForExit(m_pid);
    m_pid = -1;
  }
  return m_status;
}

}  // namespace ostrevane::adapter
