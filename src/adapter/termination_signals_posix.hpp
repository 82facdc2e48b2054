#pragma once

// What ChildProcess and TemporaryPath share with the termination-signal thread. Every function
// here takes the one lock that the thread holds while it acts on a signal, so the thread sees
// each child and each temporary entry either completely or not at all.

#include <signal.h>

#include <filesystem>
#include <functional>
#include <system_error>

namespace ostrevane::adapter::signals {

// The signal mask a child starts with: the one in force before the signals were installed, or
// the calling thread's own when they were not.
sigset_t childSignalMask();

// The signals a child starts with at their default actions: SIGPIPE, which
// installTerminationSignals ignores, unless it was ignored before; none when the signals were
// not installed.
sigset_t childDefaultSignals();

// Runs `spawn`, which starts a child and returns its process id (not positive when it started
// none), and forwards the termination signals to that child from then on, the one already
// received included.
int startChild(const std::function<int()>& spawn);

// Stops forwarding to `pid`; called before the child is reaped, so that its id, once free for
// reuse, never receives a forwarded signal.
void forgetChild(int pid);

// Runs `create`, which makes a temporary entry and returns its path, and removes that entry
// should a termination signal end the process.
std::filesystem::path createTemporary(const std::function<std::filesystem::path()>& create);

// Gives up the entry at `path`: it is no longer removed at termination.
void forgetTemporary(const std::filesystem::path& path) noexcept;

// Removes the entry at `path` (a directory with everything below it) and forgets it.
void removeTemporary(const std::filesystem::path& path, std::error_code& error) noexcept;

}  // namespace ostrevane::adapter::signals
