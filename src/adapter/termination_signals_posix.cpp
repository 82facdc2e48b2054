#include "adapter/termination_signals_posix.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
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
  // Whether SIGPIPE was ignored before it was ignored here.
  bool sigpipeWasIgnored = false;
  int deferrals = 0;
  std::atomic<int> received{0};
  // When `received` was set, as steady-clock ticks; written before it.
  std::atomic<std::chrono::steady_clock::rep> receivedAt{0};
  std::vector<int> children;
  std::vector<std::filesystem::path> temporaries;
  // The TemporaryEntryCreation scopes under way; once `creationsClosed`, none begins.
  std::mutex creationLock;
  std::condition_variable creationsChanged;
  int creations = 0;
  bool creationsClosed = false;
  // Held while an OpenOutputLine prints; the termination takes it for good.
  std::timed_mutex outputLock;
  int openLines = 0;
};

// How long ending the process waits for the entries being made, how long it goes on removing
// temporary entries that are still there after a first pass, and how long it waits for a line
// being printed, or for standard output to take the line end: a blocked output must not keep
// the process from ending.
constexpr auto kCreationWait = std::chrono::seconds(1);
constexpr auto kRemovalTime = std::chrono::seconds(1);
constexpr auto kOutputWait = std::chrono::milliseconds(500);

// The depth of TemporaryEntryCreation scopes on this thread.
thread_local int creationDepth = 0;

// Never destroyed: the signal thread runs on while the process's static objects are torn down.
State& state() {
  static State* const s = new State();
  return *s;
}

// Lets no new temporary entry be made, and waits for those being made.
void stopCreations(State& s) {
  std::unique_lock lock(s.creationLock);
  s.creationsClosed = true;
  s.creationsChanged.wait_for(lock, kCreationWait, [&s] { return s.creations == 0; });
}

// Removes the temporary entries, pass after pass until one finds none left: the thread that
// owns an entry may be removing it at the same time, and remove_all gives up at the first file
// that the other removal took from under it; or that thread may just have made an entry inside.
void removeTemporaries(const std::vector<std::filesystem::path>& temporaries) {
  const auto deadline = std::chrono::steady_clock::now() + kRemovalTime;
  bool found = false;
  do {
    found = false;
    for (const auto& path : temporaries) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        continue;
      }
      found = true;
      std::error_code ignored;
      removeTree(path, ignored);
    }
  } while (found && std::chrono::steady_clock::now() < deadline);
}

// Writes a line end after an open output line. The output lock is kept: nothing is printed
// through an OpenOutputLine after this.
void endOpenLines(State& s) {
  if (!s.outputLock.try_lock_for(kOutputWait) || s.openLines == 0) {
    return;
  }
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  if (::poll(&out, 1, static_cast<int>(kOutputWait.count())) == 1 && (out.revents & POLLOUT) != 0) {
    static_cast<void>(::write(STDOUT_FILENO, "\n", 1));
  }
}

// Called with the lock held, which is never given back: no child starts and no temporary entry
// is made or given up from here on.
[[noreturn]] void endProcess(State& s) {
  stopCreations(s);
  removeTemporaries(s.temporaries);
  endOpenLines(s);
  // Not exit(): the other threads are still running, and no static object may be torn down
  // under them.
  ::_exit(exitStatusForSignal(s.received.load()));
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
    endProcess(s);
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
    // A reader that stopped early (`| head -1`) must not end the run before its upload and the
    // removal of its files: a write to it fails with EPIPE instead, and what cannot be printed
    // is dropped, as on a full disk.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction pipeBefore {};
    ::sigaction(SIGPIPE, &ignore, &pipeBefore);
    std::lock_guard guard(s.lock);
    s.childMask = before;
    s.sigpipeWasIgnored = pipeBefore.sa_handler == SIG_IGN;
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

TemporaryEntryCreation::TemporaryEntryCreation() {
  if (creationDepth++ > 0) {
    return;
  }
  State& s = state();
  std::unique_lock lock(s.creationLock);
  // Once the process has begun to end, it ends before this returns.
  s.creationsChanged.wait(lock, [&s] { return !s.creationsClosed; });
  ++s.creations;
}

TemporaryEntryCreation::~TemporaryEntryCreation() {
  if (--creationDepth > 0) {
    return;
  }
  State& s = state();
  {
    std::lock_guard lock(s.creationLock);
    --s.creations;
  }
  s.creationsChanged.notify_all();
}

OpenOutputLine::OpenOutputLine(const std::function<void()>& print) {
  State& s = state();
  std::lock_guard lock(s.outputLock);
  print();
  ++s.openLines;
}

OpenOutputLine::~OpenOutputLine() {
  if (m_open) {
    State& s = state();
    std::lock_guard lock(s.outputLock);
    --s.openLines;
  }
}

void OpenOutputLine::end(const std::function<void()>& print) {
  if (!m_open) {
    return;
  }
  State& s = state();
  std::lock_guard lock(s.outputLock);
  m_open = false;
  --s.openLines;
  print();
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

sigset_t childDefaultSignals() {
  State& s = state();
  std::lock_guard guard(s.lock);
  sigset_t set;
  sigemptyset(&set);
  if (s.installed && !s.sigpipeWasIgnored) {
    sigaddset(&set, SIGPIPE);
  }
  return set;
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
