// Feeds arbitrary bytes to the glob compiler and matcher: the bytes up to the first LF are the
// pattern, the rest the path. Any failure to compile must be an InvalidGlobPattern; matching
// must end (the fuzzer's time-out catches exponential time); every path, written as a pattern
// that escapes each of its characters, must match itself and nothing longer; "**" matches all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/files/glob_pattern.hpp"

namespace {

using ostrevane::cli::files::GlobPattern;
using ostrevane::cli::files::InvalidGlobPattern;

// A backslash before every byte that starts a character: each character then stands for
// itself. A byte sequence that is not UTF-8 reads as U+FFFD on both sides.
std::string escaped(std::string_view path) {
  std::string pattern;
  for (unsigned char c : path) {
    if ((c & 0xC0U) != 0x80U) {
      pattern.push_back('\\');
    }
    pattern.push_back(static_cast<char>(c));
  }
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view path = split == std::string_view::npos ? "" : input.substr(split + 1);
  try {
    const GlobPattern glob(pattern);
    static_cast<void>(glob.matches(path));
  } catch (const InvalidGlobPattern&) {
  }
  if (!GlobPattern("**").matches(path)) {
    __builtin_trap();
  }
  const GlobPattern literal(escaped(path));
  if (!literal.matches(path) || literal.matches(std::string(path) + "x")) {
    __builtin_trap();
  }
  return 0;
}
