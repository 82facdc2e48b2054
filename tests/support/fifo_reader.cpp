/*
 * Gives tests of file readers two tools: one detects a call that blocks on opening a FIFO and
 * frees it, the other swaps a regular file for something else. Both report problems as test
 * failures.
 */
#include "support/fifo_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <future>
#include <thread>

namespace ostrevane::testing {

void callWithoutAWriter(const std::filesystem::path& fifo, const std::function<void()>& call,
                        std::chrono::milliseconds bound) {
  std::promise<void> returned;
  std::future<void> ended = returned.get_future();
  std::exception_ptr thrown;
  std::thread caller([&] {
    try {
      call();
    } catch (...) {
      thrown = std::current_exception();
    }
    returned.set_value();
  });
  if (ended.wait_for(bound) != std::future_status::ready) {
    ADD_FAILURE() << "waited for a writer of " << fifo;
    // A writer that opens without waiting finds the reader that waits in open(), and lets it go
    // on; closing it then gives that reader the end of the file.
    while (ended.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      // With O_NONBLOCK, opening for writing fails at once while no reader has the FIFO open, so
      // the loop tries again every 10 ms until the call ends.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  caller.join();
  if (thrown) {
    std::rethrow_exception(thrown);
  }
}

void replaceFoundFile(const std::filesystem::path& path, std::string_view replacement) {
  // symlink_status does not follow links, so a symbolic link put here by an earlier call is left
  // alone, as is a missing path.
  if (std::filesystem::symlink_status(path).type() != std::filesystem::file_type::regular) {
    return;
  }
  std::filesystem::remove(path);
  if (replacement == "FIFO") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  } else if (replacement == "folder") {
    std::filesystem::create_directory(path);
  } else {
    ASSERT_EQ(replacement.front(), '/') << replacement;
    std::filesystem::create_symlink(replacement, path);
  }
}

}  // namespace ostrevane::testing
