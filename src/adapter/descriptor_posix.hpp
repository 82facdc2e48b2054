#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ostrevane::adapter {

// A file descriptor, closed when the object goes. Move-only.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : m_fd(fd) {}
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
    const int fd = std::exchange(m_fd, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int m_fd;
};

}  // namespace ostrevane::adapter
