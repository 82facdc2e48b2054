#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ostrevane::adapter {

// How far a regular file that reports a size of 0 when its reading begins is read: to its end,
// but no further than this many bytes. The files of /proc report no size and still hold text; a
// log created empty a moment ago may be written faster than it is read. Past the bound the
// reading stops without an error: what the file holds beyond is left out, as what any other
// file gains after its reading began is.
inline constexpr std::uint64_t kSizelessFileLimit = std::uint64_t{64} << 20;

// The error of a path that names something other than a regular file or a directory.
std::error_code notRegularFile();

// How far RegularFile::read() takes a file opened with it: no further than the size the file
// had when it was opened, and a file that reported a size of 0 then no further than
// `sizelessLimit` bytes.
struct ReadBound {
  std::uint64_t sizelessLimit = kSizelessFileLimit;
};

// A regular file open for reading; the descriptor is closed when the object goes.
class RegularFile {
 public:
  // Opens `path` (a symbolic link is followed) for reading without ever waiting: a FIFO does
  // not hold the call until a writer comes. Anything but a regular file fails, EISDIR for a
  // directory and notRegularFile() for the rest, and is not even opened when the path shows it
  // already (opening a device can do something of its own). On failure, `error` says why and
  // the result is not open. With `bound`, read() ends at it.
  static RegularFile open(const std::filesystem::path& path, std::error_code& error,
                          std::optional<ReadBound> bound = std::nullopt);

  RegularFile() = default;
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  bool isOpen() const noexcept { return m_fd >= 0; }
  // The file's size when it was opened.
  std::uint64_t size() const noexcept { return m_size; }

  // Reads into `buffer` until it holds `count` bytes or the file ends, and returns how many it
  // holds; 0 at the end, and from then on. A file that reported a size of 0 is read without
  // waiting (the kernel's log, a tracing pipe): a read that would block ends it as its end does.
  // On a read error, `error` says why (what was read before stays counted).
  std::size_t read(char* buffer, std::size_t count, std::error_code& error) noexcept;

  // Whether the file, opened with a bound and reporting a size of 0, went on past the bound:
  // known once read() has reached it, which reads a few bytes more to tell (they are dropped).
  bool cut() const noexcept { return m_cut; }

  // Closes the file now; the error of a failed close, none otherwise.
  std::error_code close() noexcept;

 private:
  explicit RegularFile(int fd) noexcept : m_fd(fd) {}

  int m_fd = -1;
  std::uint64_t m_size = 0;
  // What read() may still give before the bound; without one, no end.
  std::uint64_t m_left = UINT64_MAX;
  bool m_sizelessBound = false;  // the bound is the sizeless limit
  bool m_ended = false;
  bool m_cut = false;
};

}  // namespace ostrevane::adapter
