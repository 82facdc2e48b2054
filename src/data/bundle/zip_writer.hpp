#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/bundle/parallel_deflater.hpp"

namespace ostrevane::data {

// What ZipWriter::close() reports: ok() when the whole archive was written, else
// message() holds libzip's message, with the file's path in front when an entry's file failed.
// A written archive names its entries cut at the bound for a file without a size.
class [[nodiscard]] ZipCloseResult {
 public:
  static ZipCloseResult written(std::vector<std::string> cutEntries = {}) {
    return ZipCloseResult{true, {}, std::move(cutEntries)};
  }
  static ZipCloseResult failed(std::string message) {
    return ZipCloseResult{false, std::move(message), {}};
  }

  bool ok() const { return m_ok; }
  const std::string& message() const { return m_message; }
  // The names of the entries, in entry order, whose file reported a size of 0 when it was added
  // and went on past the options' sizelessFileLimit: they hold its first bytes only.
  const std::vector<std::string>& cutEntries() const { return m_cutEntries; }

 private:
  ZipCloseResult(bool ok, std::string message, std::vector<std::string> cutEntries)
      : m_ok(ok), m_message(std::move(message)), m_cutEntries(std::move(cutEntries)) {}

  bool m_ok;
  std::string m_message;
  std::vector<std::string> m_cutEntries;
};

// A zip archive being written, over libzip. Every entry is deflated at zlib's default level,
// entries keep the order in which they were added, and ZIP64 records are written where sizes or
// offsets need them. Nothing reaches the file before close(): libzip writes the whole archive
// there, while a pool of threads deflates the entries (see ParallelDeflater).
class ZipWriter {
 public:
  // Creates the file at `path` (truncating an existing one) and starts an empty archive for it.
  // Throws std::system_error naming the path when the file cannot be created, and
  // std::invalid_argument for a chunk size out of the options' range.
  static ZipWriter create(const std::filesystem::path& path, DeflateOptions options = {});

  // An archive that was never closed is discarded; the file stays as create() left it.
  ~ZipWriter();
  ZipWriter(ZipWriter&& other) noexcept;
  ZipWriter& operator=(ZipWriter&& other) noexcept;
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry holding `bytes`, which the writer keeps until close().
  // Throws std::runtime_error with libzip's message (for example on a repeated name).
  void addBytes(std::string_view name, std::string bytes);

  // Adds an entry whose bytes are streamed from `file` by close(); the file is never held in
  // memory whole. The entry holds as many bytes as the file has now, when it has any: what
  // another process adds later is left out. A file that has none now is read to its end, but
  // no further than the options' sizelessFileLimit (close() names the entry when it went on) and
  // without waiting: a read that would block ends it. With `prefix`, the file's first bytes were
  // deflated already and only the rest is. Throws std::system_error naming the file when it cannot
  // be opened now or is no regular file (a FIFO is not waited on).
  void addFile(std::string_view name, const std::filesystem::path& file,
               std::optional<DeflatedPrefix> prefix = std::nullopt);

  // Number of entries added so far.
  std::size_t size() const;

  // Writes the archive and ends the writer. When an entry's file cannot be read, the archive is
  // still written with the entries before that one, and the failure names the file. An archive
  // left without entries is not written at all: libzip removes the file. When the threads that
  // deflate cannot be started, nothing is written and the failure says why.
  ZipCloseResult close();

 private:
  struct Impl;
  explicit ZipWriter(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> m_impl;
};

}  // namespace ostrevane::data
