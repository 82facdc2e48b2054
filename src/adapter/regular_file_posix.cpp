#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

RegularFile RegularFile::open(const std::filesystem::path& path, std::error_code& error) {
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
  RegularFile file(fd, 0);
  if (::fstat(fd, &info) != 0) {
    error = systemError(errno);
    return {};
  }
  error = kindError(info);
  if (error) {
    return {};
  }
  // Reads of a regular file do not heed the flag on Linux; clearing it keeps them blocking
  // wherever a file system would.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = systemError(errno);
    return {};
  }
  file.m_size = static_cast<std::uint64_t>(info.st_size);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    static_cast<void>(close());
    m_fd = std::exchange(other.m_fd, -1);
    m_size = other.m_size;
  }
  return *this;
}

RegularFile::~RegularFile() { static_cast<void>(close()); }

std::size_t RegularFile::read(char* buffer, std::size_t count, std::error_code& error) noexcept {
  error.clear();
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(m_fd, buffer + filled, count - filled);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = systemError(errno);
      break;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::error_code RegularFile::close() noexcept {
  const int fd = std::exchange(m_fd, -1);
  return fd >= 0 && ::close(fd) != 0 ? systemError(errno) : std::error_code();
}

}  // namespace ostrevane::adapter
