#include "data/bundle/zip_writer.hpp"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace ostrevane::data {
namespace {

// zlib's default level (Z_DEFAULT_COMPRESSION stands for 6). libzip reads level 0 as "its
// default", which it maps to zlib's best compression (9), so the level is named explicitly.
constexpr zip_uint32_t kDeflateLevel = 6;

struct ArchiveDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDeleter>;

struct SourceDeleter {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceDeleter>;

[[noreturn]] void throwFileError(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

}  // namespace

struct ZipWriter::Impl {
  struct FileEntry {
    zip_uint64_t index;
    std::filesystem::path path;
    // Our own reference, so that after a failed close we can ask the source what went wrong.
    SourceHandle source;
  };

  // Declared before the archive so they outlive it: buffer entries point into these strings
  // (a deque never moves its elements), and the file sources are shared with the archive.
  std::deque<std::string> buffers;
  std::vector<FileEntry> files;
  zip_uint64_t entries = 0;
  ArchiveHandle archive;

  zip_t* handle() const { return archive.get(); }

  zip_uint64_t add(std::string_view name, zip_source_t* source) {
    const std::string entryName(name);
    const zip_int64_t index = zip_file_add(handle(), entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      const std::string message = fmt::format("{}: {}", entryName, zip_strerror(handle()));
      zip_source_free(source);
      throw std::runtime_error(message);
    }
    const auto added = static_cast<zip_uint64_t>(index);
    entries = added + 1;
    // Explicit deflate: libzip's default method would store entries that do not shrink.
    if (zip_set_file_compression(handle(), added, ZIP_CM_DEFLATE, kDeflateLevel) < 0) {
      throw std::runtime_error(fmt::format("{}: {}", entryName, zip_strerror(handle())));
    }
    return added;
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&& other) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&& other) noexcept = default;

ZipWriter ZipWriter::create(const std::filesystem::path& path) {
  // libzip touches the file system only in zip_close, through a temporary file that it renames
  // over `path`. Creating the file now reports an unwritable path here, before any work is done.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throwFileError(errno, path);
  }
  std::fclose(file);

  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, error);
    const std::string message = fmt::format("{}: {}", path.string(), zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    throw std::runtime_error(message);
  }
  auto impl = std::make_unique<Impl>();
  impl->archive.reset(archive);
  return ZipWriter(std::move(impl));
}

void ZipWriter::addBytes(std::string_view name, std::string bytes) {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::addBytes after close");
  }
  const std::string& kept = m_impl->buffers.emplace_back(std::move(bytes));
  zip_source_t* source = zip_source_buffer(m_impl->handle(), kept.data(), kept.size(), 0);
  if (source == nullptr) {
    m_impl->buffers.pop_back();
    throw std::runtime_error(fmt::format("{}: {}", name, zip_strerror(m_impl->handle())));
  }
  m_impl->add(name, source);
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& file) {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::addFile after close");
  }
  // libzip opens the file only while close() copies it; opening it here too reports an
  // unreadable file at the point where it is added, and keeps no descriptor open meanwhile.
  std::FILE* probe = std::fopen(file.c_str(), "rb");
  if (probe == nullptr) {
    throwFileError(errno, file);
  }
  std::fclose(probe);

  zip_error_t error;
  zip_error_init(&error);
  SourceHandle source(zip_source_file_create(file.c_str(), 0, -1, &error));
  if (!source) {
    const std::string message = fmt::format("{}: {}", file.string(), zip_error_strerror(&error));
    zip_error_fini(&error);
    throw std::runtime_error(message);
  }
  zip_error_fini(&error);
  zip_source_keep(source.get());
  const zip_uint64_t index = m_impl->add(name, source.get());  // takes the second reference, or drops it
  m_impl->files.push_back(Impl::FileEntry{index, file, std::move(source)});
}

std::size_t ZipWriter::size() const {
  return m_impl ? static_cast<std::size_t>(m_impl->entries) : 0;
}

ZipCloseResult ZipWriter::close() {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::close after close");
  }
  // The writer is spent whatever happens below.
  const std::unique_ptr<Impl> impl = std::move(m_impl);
  if (zip_close(impl->handle()) == 0) {
    impl->archive.release();  // zip_close freed it
    return ZipCloseResult::written();
  }
  std::string message = zip_strerror(impl->handle());

  // A failure while copying an entry's file leaves nothing on disk: libzip drops its temporary
  // file. Write the entries before that one again, so the archive holds what came before.
  for (const Impl::FileEntry& entry : impl->files) {
    zip_error_t* error = zip_source_error(entry.source.get());
    if (zip_error_code_zip(error) == ZIP_ER_OK) {
      continue;
    }
    // zip_error_strerror caches its text in the error, which a freed source never releases;
    // render a copy instead.
    zip_error_t copy;
    zip_error_init(&copy);
    zip_error_set(&copy, zip_error_code_zip(error), zip_error_code_system(error));
    message = fmt::format("{}: {}", entry.path.string(), zip_error_strerror(&copy));
    zip_error_fini(&copy);
    for (zip_uint64_t index = entry.index; index < impl->entries; ++index) {
      zip_delete(impl->handle(), index);
    }
    if (zip_close(impl->handle()) == 0) {
      impl->archive.release();
    }
    break;
  }
  return ZipCloseResult::failed(std::move(message));
}

}  // namespace ostrevane::data
