#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "adapter/file_copy.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::adapter {
namespace {

// A file descriptor, closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }

  int get() const noexcept { return m_fd; }

  // Closes now; returns the errno of a failed close, 0 otherwise.
  int close() noexcept {
    int fd = std::exchange(m_fd, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int m_fd;
};

class NotRegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file kind"; }
  std::string message(int) const override { return "Not a regular file"; }
};

[[noreturn]] void fail(std::error_code error, const std::string& what,
                       const std::filesystem::path& path) {
  throw std::system_error(error, what + " " + text::escapeControlCharacters(path.string()));
}

[[noreturn]] void fail(int error, const std::string& what, const std::filesystem::path& path) {
  fail(std::error_code(error, std::generic_category()), what, path);
}

// Fails, naming `path`, unless `info` is that of a regular file.
void requireRegularFile(const struct stat& info, const std::filesystem::path& path) {
  if (S_ISDIR(info.st_mode)) {
    fail(EISDIR, "cannot open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    fail(notRegularFile(), "cannot open", path);
  }
}

// Copies the first `size` bytes of `in` to `out`, fewer when the file ends sooner. Returns 0,
// or the errno of the failure with `readFailed` telling whether reading or writing failed.
int copyBytes(int in, int out, std::uint64_t size, bool& readFailed) {
  // Most copies are small (a bundle of two events, a test report): they use a buffer on the
  // stack. Neither buffer is zeroed: every byte written is one that read() filled.
  constexpr std::size_t kSmall = std::size_t{64} << 10;
  constexpr std::size_t kLarge = std::size_t{1} << 20;
  char small[kSmall];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  std::size_t capacity = kSmall;
  if (size > kSmall) {
    large = std::make_unique_for_overwrite<char[]>(kLarge);
    buffer = large.get();
    capacity = kLarge;
  }
  std::uint64_t left = size;
  while (left > 0) {
    ssize_t got =
        ::read(in, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left)));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      readFailed = true;
      return errno;
    }
    if (got == 0) {
      return 0;
    }
    std::size_t done = 0;
    const auto count = static_cast<std::size_t>(got);
    left -= count;
    while (done < count) {
      ssize_t put = ::write(out, buffer + done, count - done);
      if (put < 0) {
        if (errno == EINTR) {
          continue;
        }
        readFailed = false;
        return errno;
      }
      done += static_cast<std::size_t>(put);
    }
  }
  return 0;
}

}  // namespace

std::error_code notRegularFile() {
  static const NotRegularFileCategory kCategory;
  return {1, kCategory};
}

bool copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
  // What is no regular file is turned away before it is opened: opening a device can do
  // something of its own. The check on the opened descriptor below is the one that counts,
  // since the entry can change in between; O_NONBLOCK lets a FIFO open without a writer
  // instead of waiting for one.
  struct stat info {};
  if (::stat(from.c_str(), &info) == 0) {
    requireRegularFile(info, from);
  }
  Descriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) {
    fail(errno, "cannot open", from);
  }
  if (::fstat(in.get(), &info) != 0) {
    fail(errno, "cannot read", from);
  }
  requireRegularFile(info, from);
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    if (errno == EEXIST) {
      return false;
    }
    fail(errno, "cannot create", to);
  }
  bool readFailed = false;
  // Up to the size the file has now: a file that another process is still writing (a log)
  // would otherwise hold the copy for as long as the writer keeps ahead.
  int error = copyBytes(in.get(), out.get(), static_cast<std::uint64_t>(info.st_size), readFailed);
  int closeError = out.close();
  if (error == 0 && closeError != 0) {
    error = closeError;
    readFailed = false;
  }
  if (error != 0) {
    // The file is ours: this call created it.
    ::unlink(to.c_str());
    if (readFailed) {
      fail(error, "cannot read", from);
    }
    fail(error, "cannot write", to);
  }
  return true;
}

}  // namespace ostrevane::adapter
