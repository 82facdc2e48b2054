#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace ostrevane::adapter {

// The termination signals are those by which a CI runner or a user ends a job: SIGHUP, SIGINT
// and SIGTERM. Once installed, one of them ends the process as its default action would, but
// with status 128 + N, after every entry still owned by a TemporaryPath has been removed (each
// TemporaryEntryCreation ended first) and an OpenOutputLine ended. While a TerminationDeferral
// exists the first one ends nothing: it is recorded for the program to act on, and forwarded to
// every ChildProcess not yet waited for. A second one (its sender will not wait) is forwarded
// too and then ends the process as above, with 128 + N of the first.
//
// Takes the termination signals over for the whole process. Call once, first thing in main,
// before any other thread starts: the signals are blocked in the calling thread, and so in
// every thread started later, and a thread of its own takes them. A signal that was ignored
// when this is called stays ignored. Later calls do nothing. Throws std::system_error when the
// thread cannot be started.
//
// It also ignores SIGPIPE for the whole process, so that a closed standard output or socket
// never ends it: a write there fails with EPIPE instead. A ChildProcess starts with SIGPIPE as
// it was before this call.
void installTerminationSignals();

// The first termination signal received since installTerminationSignals(), 0 for none.
int receivedTerminationSignal() noexcept;

// When the first termination signal was received; nullopt while none has been.
std::optional<std::chrono::steady_clock::time_point> terminationSignalTime() noexcept;

// The exit status of a process ended by `signal`, as shells report it.
constexpr int exitStatusForSignal(int signal) { return 128 + signal; }

// While one exists (they nest), the first termination signal is only recorded and forwarded to
// the children, so that the program can end its work in order: wait for the child, report,
// remove its files, then end with exitStatusForSignal(receivedTerminationSignal()). That work
// should be short: a second signal ends the process.
class TerminationDeferral {
 public:
  TerminationDeferral();
  ~TerminationDeferral();
  TerminationDeferral(const TerminationDeferral&) = delete;
  TerminationDeferral& operator=(const TerminationDeferral&) = delete;
};

// Surrounds the making of an entry inside a temporary directory (opening a new file, say) on a
// thread that a termination signal does not stop, such as a worker writing attachments. Ending
// the process waits (up to about a second) for every one that exists before it removes the
// temporary entries, and one begun after that never returns: the process ends first, so no
// entry appears after the removal. Keep it to the making itself, without a TemporaryPath made
// or removed inside; one within another on the same thread counts as the outer one.
class TemporaryEntryCreation {
 public:
  TemporaryEntryCreation();
  ~TemporaryEntryCreation();
  TemporaryEntryCreation(const TemporaryEntryCreation&) = delete;
  TemporaryEntryCreation& operator=(const TemporaryEntryCreation&) = delete;
};

// A line begun on standard output and not ended yet, such as a progress line waiting for its
// outcome. A termination signal that ends the process while one is open writes a line end
// first, so that the output ends with a whole line. Dropping one without end() leaves the line
// as it is. Once the process has begun to end, what would print here waits for its end instead.
class OpenOutputLine {
 public:
  // Runs `print`, which writes and flushes the line's beginning; from then on the line is open.
  explicit OpenOutputLine(const std::function<void()>& print);
  ~OpenOutputLine();
  OpenOutputLine(const OpenOutputLine&) = delete;
  OpenOutputLine& operator=(const OpenOutputLine&) = delete;

  // Runs `print`, which writes and flushes what ends the line: the line is ended once, by
  // `print` or by the termination. Later calls do nothing.
  void end(const std::function<void()>& print);

 private:
  bool m_open = true;
};

}  // namespace ostrevane::adapter
