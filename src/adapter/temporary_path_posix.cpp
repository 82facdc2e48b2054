/*
 * Creates uniquely named temporary entries and ties each one to a single owning object. Creation,
 * removal and release go through the signals functions, which keep the list of live entries under
 * one lock shared with the signal thread, so a termination signal finds either no entry or a
 * recorded one. An empty m_path means nothing is owned; moves, release() and remove() leave it
 * empty in the object that gives up the entry.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "adapter/temporary_path.hpp"
#include "adapter/termination_signals_posix.hpp"

namespace ostrevane::adapter {
namespace {

constexpr std::string_view kRandomPart = "XXXXXX";

void requireNoSeparator(std::string_view part, std::string_view what) {
  if (part.find('/') != std::string_view::npos) {
    throw std::invalid_argument("temporary " + std::string(what) + " must not contain '/'");
  }
}

// The template as a writable, NUL-terminated buffer for mkdtemp and mkstemps.
std::vector<char> nameTemplate(const std::filesystem::path& parent, std::string_view prefix,
                               std::string_view suffix) {
  // With parent "/tmp", prefix "job-" and suffix ".json" the result is "/tmp/job-XXXXXX.json". A
  // prefix starting with '/' would replace the parent here, so callers check it first.
  std::string text = (parent / std::string(prefix)).string();
  text.append(kRandomPart);
  text.append(suffix);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace

std::filesystem::path systemTemporaryDirectory() {
  const char* value = ::getenv("TMPDIR");
  if (value != nullptr && *value != '\0') {
    return value;
  }
  return "/tmp";
}

TemporaryPath TemporaryPath::createDirectory(std::string_view prefix,
                                             const std::filesystem::path& parent) {
  requireNoSeparator(prefix, "name prefix");
  auto buffer = nameTemplate(parent, prefix, "");
  // The callback runs with the signals lock held, so it must not call another signals function; if
  // it throws, nothing is recorded.
  return TemporaryPath(signals::createTemporary([&] {
    if (::mkdtemp(buffer.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(),
                              "cannot create a temporary directory in " + parent.string());
    }
    return std::filesystem::path(buffer.data());
  }));
}

TemporaryPath TemporaryPath::createFile(std::string_view prefix, std::string_view suffix,
                                        const std::filesystem::path& parent) {
  requireNoSeparator(prefix, "name prefix");
  requireNoSeparator(suffix, "name suffix");
  auto buffer = nameTemplate(parent, prefix, suffix);
  return TemporaryPath(signals::createTemporary([&] {
    // The suffix length tells mkstemps where the X's end: 5 for ".json".
    int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
      throw std::system_error(errno, std::generic_category(),
                              "cannot create a temporary file in " + parent.string());
    }
    // Callers write the file by its path; the descriptor was only needed to create it safely.
    ::close(fd);
    return std::filesystem::path(buffer.data());
  }));
}

// A plain move would not promise an empty source, and both objects might then remove the entry.
TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept
    : m_path(std::exchange(other.m_path, {})) {}

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept {
  // Without this check, self-assignment would delete the entry it is meant to keep.
  if (this != &other) {
    std::error_code ignored;
    if (!m_path.empty()) {
      signals::removeTemporary(m_path, ignored);
    }
    m_path = std::exchange(other.m_path, {});
  }
  return *this;
}

TemporaryPath::~TemporaryPath() {
  if (!m_path.empty()) {
    // remove_all does not follow symbolic links, so nothing outside the entry is touched.
    std::error_code ignored;
    signals::removeTemporary(m_path, ignored);
  }
}

std::filesystem::path TemporaryPath::release() noexcept {
  if (!m_path.empty()) {
    signals::forgetTemporary(m_path);
  }
  return std::exchange(m_path, {});
}

void TemporaryPath::remove() {
  // Emptied first, so that the destructor does not try again when this throws.
  auto path = std::exchange(m_path, {});
  if (path.empty()) {
    return;
  }
  std::error_code error;
  signals::removeTemporary(path, error);
  if (error) {
    throw std::system_error(error, "cannot remove " + path.string());
  }
}

}  // namespace ostrevane::adapter
