/*
 * Reads a file's times with statx, the call that can report a birth time, and falls back to stat
 * only where statx is not implemented.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "adapter/file_times.hpp"

namespace ostrevane::adapter {
namespace {

// The nanoseconds count forward from the second even before 1970: -1 s and 500,000,000 ns give
// -1000 + 500 = -500.
std::int64_t toMillis(std::int64_t seconds, std::int64_t nanoseconds) {
  return seconds * 1000 + nanoseconds / 1'000'000;
}

}  // namespace

FileTimes readFileTimes(const std::filesystem::path& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_MTIME | STATX_BTIME, &info) ==
      0) {
    FileTimes times;
    times.lastModifiedMillis = toMillis(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    // statx can succeed without a birth time; the returned mask tells whether the field was
    // filled. Unchecked, a missing one would pass for a real time.
    if ((info.stx_mask & STATX_BTIME) != 0) {
      times.createdMillis = toMillis(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    }
    return times;
  }
  if (errno != ENOSYS) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot read the times of " + path.string());
  }
  // Kernels or sandboxes without statx: no birth time.
  struct stat fallback {};
  if (::stat(path.c_str(), &fallback) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot read the times of " + path.string());
  }
  FileTimes times;
  times.lastModifiedMillis = toMillis(fallback.st_mtim.tv_sec, fallback.st_mtim.tv_nsec);
  return times;
}

}  // namespace ostrevane::adapter
