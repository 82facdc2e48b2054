#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "adapter/descriptor_posix.hpp"
#include "adapter/file_copy.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::adapter {
namespace {

[[noreturn]] void fail(std::error_code error, const std::string& what,
                       const std::filesystem::path& path) {
  throw std::system_error(error, what + " " + text::escapeControlCharacters(path.string()));
}

[[noreturn]] void fail(int error, const std::string& what, const std::filesystem::path& path) {
  fail(std::error_code(error, std::generic_category()), what, path);
}

// Copies `in` to `out` up to its end or bound. Returns no error, or that of the failure with
// `readFailed` telling whether reading or writing failed.
std::error_code copyBytes(RegularFile& in, int out, bool& readFailed) {
  // Most copies are small (a bundle of two events, a test report): they use a buffer on the
  // stack. Neither buffer is zeroed: every byte written is one that read() filled.
  constexpr std::size_t kSmall = std::size_t{64} << 10;
  constexpr std::size_t kLarge = std::size_t{1} << 20;
  char small[kSmall];
  std::unique_ptr<char[]> large;
  char* buffer = small;
  std::size_t capacity = kSmall;
  if (in.size() == 0 || in.size() > kSmall) {
    large = std::make_unique_for_overwrite<char[]>(kLarge);
    buffer = large.get();
    capacity = kLarge;
  }
  for (;;) {
    std::error_code error;
    const std::size_t count = in.read(buffer, capacity, error);
    if (error) {
      readFailed = true;
      return error;
    }
    if (count == 0) {
      return {};
    }
    std::size_t done = 0;
    while (done < count) {
      ssize_t put = ::write(out, buffer + done, count - done);
      if (put < 0) {
        if (errno == EINTR) {
          continue;
        }
        readFailed = false;
        return {errno, std::generic_category()};
      }
      done += static_cast<std::size_t>(put);
    }
  }
}

}  // namespace

FileCopy copyFileExclusively(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::uint64_t sizelessLimit) {
  std::error_code opening;
  // Up to the size the file has now: a file that another process is still writing (a log)
  // would otherwise hold the copy for as long as the writer keeps ahead. A file without one
  // (of /proc, or a log created a moment ago) is read to its end, within the bound.
  RegularFile in = RegularFile::open(from, opening, ReadBound{sizelessLimit});
  if (opening) {
    fail(opening, "cannot open", from);
  }
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (out.get() < 0) {
    if (errno == EEXIST) {
      return {};
    }
    fail(errno, "cannot create", to);
  }
  bool readFailed = false;
  std::error_code error = copyBytes(in, out.get(), readFailed);
  const int closeError = out.close();
  if (!error && closeError != 0) {
    error = std::error_code(closeError, std::generic_category());
    readFailed = false;
  }
  if (error) {
    // The file is ours: this call created it.
    ::unlink(to.c_str());
    if (readFailed) {
      fail(error, "cannot read", from);
    }
    fail(error, "cannot write", to);
  }
  return FileCopy{true, in.cut()};
}

bool renameExclusively(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  // A file system that cannot rename so (NFS): a second link, which is never made over an
  // existing entry either, then the old name goes.
  if (errno != EINVAL && errno != ENOSYS) {
    fail(errno, "cannot rename to", to);
  }
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) {
      return false;
    }
    fail(errno, "cannot rename to", to);
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace ostrevane::adapter
