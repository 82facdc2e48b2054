/*
 * Reads a whole file as raw bytes and returns them as valid UTF-8, with failures thrown as
 * std::system_error.
 */
#include "cli/files/text_file.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "text/utf8.hpp"

namespace ostrevane::cli::files {

namespace {
[[noreturn]] void failReading(const std::filesystem::path& path, int error) {
  throw std::system_error(error, std::generic_category(), path.string());
}
}  // namespace

std::string readTextFile(const std::filesystem::path& path) {
  std::error_code ignored;
  // The error_code overload doesn't throw, so a missing path falls through to the open below.
  if (std::filesystem::is_directory(path, ignored)) {
    failReading(path, EISDIR);
  }
  // Cleared so that a failed open can't report an earlier call's leftover error.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    failReading(path, errno != 0 ? errno : EIO);
  }
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    failReading(path, EIO);
  }
  return text::isValidUtf8(bytes) ? bytes : text::toValidUtf8(bytes);
}

}  // namespace ostrevane::cli::files
