#include "adapter/termination_signals_posix.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "adapter/termination_signals.hpp"
#include "adapter/tree_removal.hpp"

// The signals are blocked in every thread and one thread of ours takes them with sigwaitinfo.
// What it does on a signal (forward it, remove files, end the process) therefore runs as
// ordinary code under an ordinary lock, not in a signal handler, and no other thread ever sees
// EINTR from one of these signals.

namespace ostrevane::adapter {
namespace {

constexpr int kTerminationSignals[] = {SIGHUP, SIGINT, SIGTERM};

struct State {
  std::mutex lock;
  bool installed = false;
  sigset_t childMask{};
  int deferrals = 0;
  std::atomic<int> received{0};
  // When `received` was set, as steady-clock ticks; written before it.
  std::atomic<std::chrono::steady_clock::rep> receivedAt{0};
  std::vector<int> children;
  std::vector<std::filesystem::path> temporaries;
};

// Never destroyed: the signal thread runs on while the process's static objects are torn down.
State& state() {
  static State* const s = new State();
  return *s;
}

[[noreturn]] void takeSignals(sigset_t set) {
  State& s = state();
  while (true) {
    siginfo_t info{};
    const int signal = ::sigwaitinfo(&set, &info);
    if (signal < 0) {
      continue;  // EINTR: a signal outside the set, e.g. one a debugger sends
    }
    std::lock_guard guard(s.lock);
    // Only this thread writes them.
    const bool first = s.received.load() == 0;
    if (first) {
      s.receivedAt.store(std::chrono::steady_clock::now().time_since_epoch().count());
      s.received.store(signal);
    }
    // A Ctrl-C at the terminal went to its whole foreground process group, the children
    // included: a second one could cut short their own clean-up.
    if (signal != SIGINT || info.si_code != SI_KERNEL) {
      for (int child : s.children) {
        ::kill(child, signal);
      }
    }
    if (s.deferrals > 0 && first) {
      continue;
    }
    for (const auto& path : s.temporaries) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    // Not exit(): the other threads are still running, and no static object may be torn down
    // under them.
    ::_exit(exitStatusForSignal(s.received.load()));
  }
}

}  // namespace

void installTerminationSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    State& s = state();
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        continue;  // ignored by whoever started us (nohup, a background job): leave it so
      }
      sigaddset(&set, signal);
    }
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &set, &before);
    try {
      std::thread(takeSignals, set).detach();
    } catch (...) {
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      throw;
    }
    std::lock_guard guard(s.lock);
    s.childMask = before;
    s.installed = true;
  });
}

int receivedTerminationSignal() noexcept { return state().received.load(); }

std::optional<std::chrono::steady_clock::time_point> terminationSignalTime() noexcept {
  State& s = state();
  if (s.received.load() == 0) {
    return std::nullopt;
  }
  return std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(s.receivedAt.load()));
}

TerminationDeferral::TerminationDeferral() {
  State& s = state();
  std::lock_guard guard(s.lock);
  ++s.deferrals;
}

TerminationDeferral::~TerminationDeferral() {
  State& s = state();
  std::lock_guard guard(s.lock);
  --s.deferrals;
}

namespace signals {

sigset_t childSignalMask() {
  State& s = state();
  std::lock_guard guard(s.lock);
  if (s.installed) {
    return s.childMask;
  }
  sigset_t current;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &current);
  return current;
}

int startChild(const std::function<int()>& spawn) {
  State& s = state();
  std::lock_guard guard(s.lock);
  const int pid = spawn();
  if (pid <= 0) {
    return pid;  // kill() would take 0 and -1 for process groups
  }
  s.children.push_back(pid);
  if (const int signal = s.received.load(); signal != 0) {
    ::kill(pid, signal);
  }
  return pid;
}

void forgetChild(int pid) {
  State& s = state();
  std::lock_guard guard(s.lock);
  std::erase(s.children, pid);
}

std::filesystem::path createTemporary(const std::function<std::filesystem::path()>& create) {
  State& s = state();
  std::lock_guard guard(s.lock);
  s.temporaries.reserve(s.temporaries.size() + 1);  // recording it must not fail once it exists
  std::filesystem::path path = create();
  s.temporaries.push_back(path);
  return path;
}

void forgetTemporary(const std::filesystem::path& path) noexcept {
  State& s = state();
  std::lock_guard guard(s.lock);
  if (auto it = std::find(s.temporaries.begin(), s.temporaries.end(), path);
      it != s.temporaries.end()) {
    s.temporaries.erase(it);
  }
}

void removeTemporary(const std::filesystem::path& path, std::error_code& error) noexcept {
  State& s = state();
  std::lock_guard guard(s.lock);
  removeTree(path, error);
  if (auto it = std::find(s.temporaries.begin(), s.temporaries.end(), path);
      it != s.temporaries.end()) {
    s.temporaries.erase(it);
  }
}

}  // namespace signals
}  // namespace ostrevane::adapter
