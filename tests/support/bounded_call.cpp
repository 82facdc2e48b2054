/*
 * Runs a callable on a second thread while the calling thread polls for its end, the process's
 * resident memory and the clock. A promise signals the end and an exception pointer carries a
 * failure back; exceeding either bound ends the whole process.
 */
#include "support/bounded_call.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <future>
#include <thread>

namespace ostrevane::testing {
namespace {

// The process's resident memory in bytes, from the second field of /proc/self/statm.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void endTheProcess(const char* why) {
  std::fprintf(stderr, "callWithinBounds: %s; ending the test process\n", why);
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, so nothing waits for the thread still running
  // the call.
  std::_Exit(1);
}

}  // namespace

std::size_t callWithinBounds(const std::function<void()>& call, std::chrono::milliseconds time,
                             std::size_t memory) {
  const std::size_t before = residentBytes();
  std::promise<void> returned;
  std::future<void> ended = returned.get_future();
  std::exception_ptr thrown;
  std::thread caller([&] {
    try {
      call();
    } catch (...) {
      thrown = std::current_exception();
    }
    // Set last, so that `thrown` is final by the time the waiting thread reads it.
    returned.set_value();
  });
  const auto deadline = std::chrono::steady_clock::now() + time;
  std::size_t grown = 0;
  while (ended.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    const std::size_t now = residentBytes();
    // The sizes are unsigned: memory that fell below the starting figure counts as 0 instead of
    // wrapping round.
    grown = std::max(grown, now > before ? now - before : 0);
    if (grown > memory) {
      endTheProcess("the call took more memory than its bound");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      endTheProcess("the call did not return within its bound");
    }
  }
  caller.join();
  if (thrown) {
    std::rethrow_exception(thrown);
  }
  return grown;
}

}  // namespace ostrevane::testing
