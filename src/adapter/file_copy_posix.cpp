#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "adapter/file_copy.hpp"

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

[[noreturn]] void fail(int error, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Copies everything from `in` to `out`. Returns 0, or the errno of the failure with
// `readFailed` telling whether reading or writing failed.
int copyBytes(int in, int out, bool& readFailed) {
  // Most copies are small (a bundle of two events, a test report): they use a buffer on the
  // stack. Neither buffer is zeroed: every byte written is one that read() filled.
  constexpr std::size_t kSmall = std::size_t{64} << 10;
  constexpr std::size_t kLarge = std::size_t{1} << 20;
  char small[kSmall];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  std::size_t capacity = kSmall;
  struct stat info {};
  if (::fstat(in, &info) == 0 && info.st_size > static_cast<off_t>(kSmall)) {
    large = std::make_unique_for_overwrite<char[]>(kLarge);
    buffer = large.get();
    capacity = kLarge;
  }
  for (;;) {
    ssize_t got = ::read(in, buffer, capacity);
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
    const auto size = static_cast<std::size_t>(got);
    while (done < size) {
      ssize_t put = ::write(out, buffer + done, size - done);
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
}

}  // namespace

bool copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    fail(errno, "cannot open", from);
  }
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    if (errno == EEXIST) {
      return false;
    }
    fail(errno, "cannot create", to);
  }
  bool readFailed = false;
  int error = copyBytes(in.get(), out.get(), readFailed);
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
