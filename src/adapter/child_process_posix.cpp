#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "adapter/child_process.hpp"
#include "adapter/termination_signals_posix.hpp"

extern char** environ;

namespace ostrevane::adapter {
namespace {

// Waits for `pid`, retrying when a signal interrupts the wait; returns the shell-style status.
int waitForExit(int pid) {
  // Waits without reaping first: until the child is reaped its id cannot be reused, so a signal
  // forwarded before forgetChild() reaches this child and no other process.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) {
      signals::forgetChild(pid);
      throw std::system_error(errno, std::generic_category(), "cannot wait for a child process");
    }
  }
  signals::forgetChild(pid);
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
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Our termination signals are blocked in every thread (termination_signals_posix.cpp); the
  // child must not inherit that, or it could not be stopped by them.
  const sigset_t mask = signals::childSignalMask();
  posix_spawnattr_setsigmask(&attributes, &mask);
  // Nor SIGPIPE ignored, when that is our doing: a command's pipes keep their usual behaviour
  // (`yes | head -1` ends).
  const sigset_t defaults = signals::childDefaultSignals();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int error = 0;
  const int pid = signals::startChild([&] {
    pid_t started = 0;
    error = ::posix_spawnp(&started, argv[0], nullptr, &attributes, argv.data(), environ);
    return error == 0 ? static_cast<int>(started) : -1;
  });
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    throw ChildStartError(error, std::generic_category(), "cannot start " + arguments.front());
  }
  return ChildProcess(pid);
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
