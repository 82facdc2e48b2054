#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "adapter/tree_removal.hpp"

namespace ostrevane::adapter {
namespace {

// Fewer files than this are unlinked by remove_all alone: starting threads would cost more.
constexpr std::size_t kParallelFrom = 256;
constexpr std::size_t kFilesPerThread = 128;
constexpr unsigned kMaxThreads = 8;

// The names of the entries directly inside the open `directory` that are known not to be
// directories. `directory` stays open.
std::vector<std::string> fileNames(int directory) {
  std::vector<std::string> names;
  const int listed = ::dup(directory);
  if (listed < 0) {
    return names;
  }
  DIR* stream = ::fdopendir(listed);
  if (stream == nullptr) {
    ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(stream)) {
    // An unknown kind is left to remove_all, which looks.
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(stream);
  return names;
}

void unlinkFilesIn(const std::filesystem::path& path) {
  const int directory = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (directory < 0) {
    return;
  }
  const std::vector<std::string> names = fileNames(directory);
  if (names.size() >= kParallelFrom) {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const auto count = static_cast<unsigned>(
        std::min<std::size_t>({kMaxThreads, cores, names.size() / kFilesPerThread}));
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (unsigned t = 0; t < count; ++t) {
      try {
        threads.emplace_back([&names, directory, t, count] {
          for (std::size_t i = t; i < names.size(); i += count) {
            // A failure is left for remove_all to meet and report.
            static_cast<void>(::unlinkat(directory, names[i].c_str(), 0));
          }
        });
      } catch (const std::system_error&) {
        break;  // no more threads: the names of the missing ones are left to remove_all
      }
    }
  }
  ::close(directory);
}

}  // namespace

void unlinkFilesInside(const std::filesystem::path& path) noexcept {
  try {
    unlinkFilesIn(path);
  } catch (...) {
    // Out of memory for the names: what is left is removed one by one.
  }
}

void removeTree(const std::filesystem::path& path, std::error_code& error) noexcept {
  unlinkFilesInside(path);
  std::filesystem::remove_all(path, error);
}

}  // namespace ostrevane::adapter
