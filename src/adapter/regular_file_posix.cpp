#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "adapter/regular_file.hpp"

namespace ostrevane::adapter {
namespace {

class NotRegularFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file kind"; }
  std::string message(int) const override { return "Not a regular file"; }
};

std::error_code systemError(int error) { return {error, std::generic_category()}; }

// Whether a read at `fd` still finds bytes. A few are asked for, in a multiple of 8: the page
// map of a process refuses any other count. A read that fails or would block finds none.
bool goesOn(int fd) noexcept {
  char probe[64];
  for (;;) {
    const ssize_t got = ::read(fd, probe, sizeof probe);
    if (got >= 0 || errno != EINTR) {
      return got > 0;
    }
  }
}

// Why `info` is not that of a regular file; none when it is.
std::error_code kindError(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) {
    return systemError(EISDIR);
  }
  return S_ISREG(info.st_mode) ? std::error_code() : notRegularFile();
}

}  // namespace

std::error_code notRegularFile() {
  static const NotRegularFileCategory kCategory;
  return {1, kCategory};
}

RegularFile RegularFile::open(const std::filesystem::path& path, std::error_code& error,
                              std::optional<ReadBound> bound) {
  error.clear();
  // What is no regular file is turned away before it is opened. The check on the opened
  // descriptor below is the one that counts, since the entry can change in between; O_NONBLOCK
  // lets a FIFO open without a writer instead of waiting for one.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    error = kindError(info);
    if (error) {
      return {};
    }
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = systemError(errno);
    return {};
  }
  RegularFile file(fd);
  if (::fstat(fd, &info) != 0) {
    error = systemError(errno);
    return {};
  }
  error = kindError(info);
  if (error) {
    return {};
  }
  file.m_size = static_cast<std::uint64_t>(info.st_size);
  // Reads of a file with a size do not heed the flag on Linux; clearing it keeps them blocking
  // wherever a file system would. A file without one keeps it: the kernel's log and a tracing
  // pipe report no size, and once drained their reads would wait for ever.
  if (file.m_size > 0) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = systemError(errno);
      return {};
    }
  }
  if (bound) {
    file.m_sizelessBound = file.m_size == 0;
    file.m_left = file.m_sizelessBound ? bound->sizelessLimit : file.m_size;
  }
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_size(other.m_size),
      m_left(other.m_left),
      m_sizelessBound(other.m_sizelessBound),
      m_ended(other.m_ended),
      m_cut(other.m_cut) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    static_cast<void>(close());
    m_fd = std::exchange(other.m_fd, -1);
    m_size = other.m_size;
    m_left = other.m_left;
    m_sizelessBound = other.m_sizelessBound;
    m_ended = other.m_ended;
    m_cut = other.m_cut;
  }
  return *this;
}

RegularFile::~RegularFile() { static_cast<void>(close()); }

std::size_t RegularFile::read(char* buffer, std::size_t count, std::error_code& error) noexcept {
  error.clear();
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_left));
  std::size_t filled = 0;
  while (!m_ended && filled < wanted) {
    const ssize_t got = ::read(m_fd, buffer + filled, wanted - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Only a file without a size is left non-blocking (see open()).
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        m_ended = true;
        break;
      }
      error = systemError(errno);
      break;
    }
    if (got == 0) {
      m_ended = true;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  m_left -= filled;
  if (m_left == 0 && !m_ended) {
    m_ended = true;
    m_cut = m_sizelessBound && goesOn(m_fd);
  }
  return filled;
}

std::error_code RegularFile::close() noexcept {
  const int fd = std::exchange(m_fd, -1);
  return fd >= 0 && ::close(fd) != 0 ? systemError(errno) : std::error_code();
}

}  // namespace ostrevane::adapter
