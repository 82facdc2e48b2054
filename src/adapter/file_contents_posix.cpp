#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "adapter/descriptor_posix.hpp"
#include "adapter/file_contents.hpp"

namespace ostrevane::adapter {
namespace {

// Bytes asked of one read, while the file's end is not known.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;

[[noreturn]] void failOn(const std::filesystem::path& path, int error) {
  throw std::system_error(error, std::generic_category(), path.string());
}

}  // namespace

FileContents readFileWithin(const std::filesystem::path& path, std::uint64_t limit) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    failOn(path, errno);
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    failOn(path, errno);
  }
  if (S_ISDIR(info.st_mode)) {
    failOn(path, EISDIR);
  }
  FileContents contents;
  contents.reportedSize = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (contents.reportedSize > limit) {
    contents.tooLarge = true;
    return contents;
  }
  // One byte past the limit tells a file of exactly `limit` bytes from a larger one.
  const std::uint64_t most = limit < UINT64_MAX ? limit + 1 : limit;
  std::string& bytes = contents.bytes;
  bytes.reserve(static_cast<std::size_t>(contents.reportedSize + 1));
  while (bytes.size() < most) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, most - bytes.size()));
    const std::size_t at = bytes.size();
    bytes.resize(at + want);
    const ssize_t got = ::read(file.get(), bytes.data() + at, want);
    if (got < 0) {
      const int error = errno;
      bytes.resize(at);
      if (error == EINTR) {
        continue;
      }
      failOn(path, error);
    }
    bytes.resize(at + static_cast<std::size_t>(got));
    if (got == 0) {
      return contents;
    }
  }
  contents.tooLarge = true;
  contents.bytes.clear();
  contents.bytes.shrink_to_fit();
  return contents;
}

}  // namespace ostrevane::adapter
