#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrevane::cli::files {

// What one walk of collectFiles touched; for tests and benchmarks.
struct WalkCounters {
  std::size_t directoriesListed = 0;
  std::size_t entriesSeen = 0;
};

// The regular files under `root` whose walk path matches at least one `include` glob and no
// `exclude` glob (GlobPattern), sorted by path text in UTF-16 code unit order.
// The walk path of an entry is the root's text, with repeated and trailing "/" removed ("./"
// becomes "."), then "/" and each name below the root: under "./" the file b.xml in build is
// "./build/b.xml", and that is also the path returned. A directory whose walk path matches an
// exclude glob is not entered, the root included. Symbolic links are never followed or returned;
// special files are skipped. Every pattern is compiled before the walk.
// Throws InvalidGlobPattern for a malformed pattern, std::system_error when the root does not
// exist or a directory cannot be opened; a directory whose listing fails part-way is cut short
// silently.
std::vector<std::filesystem::path> collectFiles(const std::filesystem::path& root,
                                                const std::vector<std::string>& include,
                                                const std::vector<std::string>& exclude,
                                                WalkCounters* counters = nullptr);

// `file`'s path relative to `base`: both are normalised ("." dropped, ".." removing the name
// before it) and made absolute against `workingDirectory`; when the file's text begins with the
// base's text and "/", the rest, else the file's absolute path text. With the base "./" the
// found file "./build/x.xml" gives "build/x.xml".
std::string asLocalPathTo(const std::filesystem::path& file, const std::filesystem::path& base,
                          const std::filesystem::path& workingDirectory);

// As above, against the current working directory.
std::string asLocalPathTo(const std::filesystem::path& file, const std::filesystem::path& base);

// `file`'s path as asLocalPathTo compares it: normalised ("." dropped, ".." removing the name
// before it), then made absolute against `workingDirectory`.
std::string normalisedAbsolutePathText(const std::filesystem::path& file,
                                       const std::filesystem::path& workingDirectory);

}  // namespace ostrevane::cli::files
