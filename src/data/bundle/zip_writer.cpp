#include "data/bundle/zip_writer.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "adapter/regular_file.hpp"
#include "text/control_characters.hpp"

namespace ostrevane::data {
namespace {

struct ArchiveDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDeleter>;

[[noreturn]] void throwFileError(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(),
                          text::escapeControlCharacters(path.string()));
}

// One entry's data as libzip reads it: the bytes of a file or of a buffer, deflated by the
// writer's ParallelDeflater and handed to libzip as already-compressed deflate data, with the
// CRC and sizes known once the stream ends. libzip's own deflate cannot be used: it reads level
// 0 as zlib's best compression (9), always deflates with memory level 9, and uses one core.
class DeflatingSource {
 public:
  // `size` is the file's size when it was added, if known.
  DeflatingSource(std::filesystem::path path, std::optional<zip_uint64_t> size,
                  std::optional<DeflatedPrefix> prefix)
      : m_path(std::move(path)), m_expectedSize(size), m_prefix(std::move(prefix)) {
    zip_error_init(&m_error);
  }
  explicit DeflatingSource(std::string bytes)
      : m_bytes(std::move(bytes)), m_expectedSize(m_bytes.size()) {
    zip_error_init(&m_error);
  }
  ~DeflatingSource() { zip_error_fini(&m_error); }
  DeflatingSource(const DeflatingSource&) = delete;
  DeflatingSource& operator=(const DeflatingSource&) = delete;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                              zip_source_cmd_t command) {
    return static_cast<DeflatingSource*>(state)->handle(data, length, command);
  }

  bool isFile() const { return !m_path.empty(); }
  const std::filesystem::path& path() const { return m_path; }
  // The system error that made opening or reading the file fail, 0 when none did.
  int fileFailure() const { return m_fileFailure; }
  // Whether the last pass found the file going on past the bound for a file without a size.
  bool cut() const { return m_cut; }

  DeflateInput input() const {
    // A file gives the bytes it had when it was added: libzip was told that size, and a file
    // that another process still writes must not hold the archive. One that had none is read
    // to its end within the options' bound (the deflater's for an input without a length):
    // files of /proc and the like report no size and still hold bytes. The bound stays far
    // below the 4 GiB past which an entry announced at size 0 would need ZIP64 fields.
    const bool bounded = isFile() && m_expectedSize.value_or(0) > 0;
    return DeflateInput{m_path, m_bytes, m_expectedSize.value_or(0), m_prefix,
                        bounded ? m_expectedSize : std::nullopt};
  }
  // The entry's size when it was added, if known.
  std::optional<zip_uint64_t> expectedSize() const { return m_expectedSize; }

  // Makes this entry member `member` of `deflater`, which libzip's next pass reads through;
  // nullptr once that pass is over.
  void attach(ParallelDeflater* deflater, std::size_t member) {
    m_deflater = deflater;
    m_member = member;
    m_chunk = nullptr;
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        return open();
      case ZIP_SOURCE_READ:
        return read(static_cast<unsigned char*>(data), length);
      case ZIP_SOURCE_CLOSE:
        m_chunk = nullptr;
        return 0;
      case ZIP_SOURCE_STAT:
        return stat(data, length);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&m_error, data, length);
      case ZIP_SOURCE_FREE:
        return 0;  // the writer owns this object
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
      default:
        zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  zip_int64_t fail(int zipError, int systemError) {
    zip_error_set(&m_error, zipError, systemError);
    return -1;
  }

  zip_int64_t open() {
    m_crc = crc32_z(0, nullptr, 0);
    m_consumed = 0;
    m_produced = 0;
    m_finished = false;
    m_chunk = nullptr;
    m_chunkOffset = 0;
    m_cut = false;
    return m_deflater != nullptr ? 0 : fail(ZIP_ER_INTERNAL, 0);
  }

  // Takes the member's next chunk from the deflater and counts it into the CRC.
  bool takeChunk() {
    m_chunk = m_deflater->next();
    m_chunkOffset = 0;
    if (m_chunk == nullptr || m_chunk->member != m_member) {
      fail(ZIP_ER_INTERNAL, 0);  // libzip reads the entries in the order they were given
      return false;
    }
    if (m_chunk->fileError != 0) {
      m_fileFailure = m_chunk->fileError;
      fail(m_chunk->opening ? ZIP_ER_OPEN : ZIP_ER_READ, m_chunk->fileError);
      return false;
    }
    if (m_chunk->outOfMemory) {
      fail(ZIP_ER_MEMORY, 0);
      return false;
    }
    if (m_chunk->zlibFailed) {
      fail(ZIP_ER_ZLIB, 0);
      return false;
    }
    m_crc = crc32_combine(m_crc, m_chunk->crc, static_cast<z_off_t>(m_chunk->inputSize));
    m_consumed += m_chunk->inputSize;
    m_cut = m_cut || m_chunk->cut;
    return true;
  }

  zip_int64_t read(unsigned char* out, zip_uint64_t length) {
    zip_uint64_t written = 0;
    while (written < length && !m_finished) {
      if (m_chunk == nullptr && !takeChunk()) {
        m_chunk = nullptr;
        return -1;
      }
      const std::size_t count = static_cast<std::size_t>(
          std::min<zip_uint64_t>(length - written, m_chunk->compressedSize - m_chunkOffset));
      std::memcpy(out + written, m_chunk->compressed + m_chunkOffset, count);
      written += count;
      m_chunkOffset += count;
      if (m_chunkOffset == m_chunk->compressedSize) {
        m_finished = m_chunk->last;
        m_chunk = nullptr;
      }
    }
    m_produced += written;
    return static_cast<zip_int64_t>(written);
  }

  zip_int64_t stat(void* data, zip_uint64_t length) {
    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
    if (st == nullptr) {
      return -1;
    }
    zip_stat_init(st);
    st->valid = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    st->comp_method = ZIP_CM_DEFLATE;
    st->encryption_method = ZIP_EM_NONE;
    // Before the data is read, the expected size lets libzip decide whether the entry needs
    // ZIP64 fields; without one, libzip writes them in any case.
    if (m_expectedSize) {
      st->valid |= ZIP_STAT_SIZE;
      st->size = *m_expectedSize;
    }
    if (m_finished) {
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
      st->size = m_consumed;
      st->comp_size = m_produced;
      st->crc = static_cast<zip_uint32_t>(m_crc);
    }
    return sizeof(zip_stat_t);
  }

  std::filesystem::path m_path;
  std::string m_bytes;
  std::optional<zip_uint64_t> m_expectedSize;
  std::optional<DeflatedPrefix> m_prefix;
  zip_error_t m_error;
  int m_fileFailure = 0;
  bool m_cut = false;

  ParallelDeflater* m_deflater = nullptr;
  std::size_t m_member = 0;
  const ParallelDeflater::Chunk* m_chunk = nullptr;
  std::size_t m_chunkOffset = 0;
  uLong m_crc = 0;
  zip_uint64_t m_consumed = 0;
  zip_uint64_t m_produced = 0;
  bool m_finished = false;
};

// Opens `path` for writing, created when missing, emptied only when it holds bytes: ext4 writes
// a file that was truncated back to disk when it is closed, and a temporary archive would then
// cost its removal a freed block as well.
int openForWriting(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || (info.st_size > 0 && ::ftruncate(fd, 0) != 0)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Replaces the content of the file that create() made by `bytes`.
ZipCloseResult writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  const auto failed = [&path](int error) {
    return ZipCloseResult::failed(
        fmt::format("{}: {}", path.string(), std::generic_category().message(error)));
  };
  const int fd = openForWriting(path);
  if (fd < 0) {
    return failed(errno);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) {
    return failed(errno);
  }
  return ZipCloseResult::written();
}

}  // namespace

struct ZipWriter::Impl {
  // One per entry, in entry order. Declared before the archive so that they outlive the
  // libzip sources that call into them.
  std::vector<std::unique_ptr<DeflatingSource>> sources;
  std::vector<std::string> names;  // of the entries, in entry order
  ArchiveHandle archive;
  DeflateOptions options;
  std::filesystem::path path;

  zip_t* handle() const { return archive.get(); }

  // One pass of zip_close over the first `count` entries (the others are deleted), with a
  // deflater of their own: libzip reads every entry anew on each pass.
  int writeEntries(std::size_t count) { return closeWith(handle(), count); }

  // With `inMemory`, the entries are deflated on this thread, and fail once their files give
  // more than the in-memory limit.
  int closeWith(zip_t* target, std::size_t count, bool inMemory = false) {
    std::vector<DeflateInput> inputs;
    inputs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      inputs.push_back(sources[i]->input());
    }
    std::optional<ParallelDeflater> pooled;
    if (inMemory) {
      pooled.emplace(std::move(inputs), options,
                     ParallelDeflater::OnThisThread{options.inMemoryArchive});
    } else {
      pooled.emplace(std::move(inputs), options);
    }
    ParallelDeflater& deflater = *pooled;
    for (std::size_t i = 0; i < count; ++i) {
      sources[i]->attach(&deflater, i);
    }
    const int status = zip_close(target);
    for (std::size_t i = 0; i < count; ++i) {
      sources[i]->attach(nullptr, 0);
    }
    return status;
  }

  // Writes the archive; when an entry's file fails, writes the entries before it instead.
  ZipCloseResult write() {
    // ext4 writes a file back to disk at once when a rename replaces another file with it. The
    // empty file that create() left gives way before libzip renames its temporary file here,
    // and is made again when nothing took its place and the archive is not meant to vanish.
    std::error_code ignored;
    const bool cleared = std::filesystem::is_regular_file(path, ignored) &&
                         std::filesystem::file_size(path, ignored) == 0 &&
                         ::unlink(path.c_str()) == 0;
    const auto restore = [&] {
      if (cleared && !std::filesystem::exists(path, ignored)) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
          std::fclose(file);
        }
      }
    };
    if (writeEntries(sources.size()) == 0) {
      archive.release();  // zip_close freed it
      return ZipCloseResult::written(cutEntries());
    }
    std::string message = zip_strerror(handle());

    // A failure while reading an entry's file leaves nothing on disk: libzip drops its temporary
    // file. Write the entries before that one again, so the archive holds what came before.
    const auto failed = std::find_if(sources.begin(), sources.end(),
                                     [](const auto& source) { return source->fileFailure() != 0; });
    if (failed != sources.end()) {
      message = fmt::format("{}: {}", text::escapeControlCharacters((*failed)->path().string()),
                            std::generic_category().message((*failed)->fileFailure()));
      const auto kept = static_cast<std::size_t>(failed - sources.begin());
      for (auto index = static_cast<zip_uint64_t>(kept); index < sources.size(); ++index) {
        zip_delete(handle(), index);
      }
      if (writeEntries(kept) == 0) {
        archive.release();
        // Without entries, libzip removes the file, as it would have removed the empty one.
        if (kept == 0) {
          return ZipCloseResult::failed(std::move(message));
        }
      }
    }
    restore();
    return ZipCloseResult::failed(std::move(message));
  }

  // The names of the entries that the last pass over them found cut.
  std::vector<std::string> cutEntries() const {
    std::vector<std::string> cut;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (sources[i]->cut()) {
        cut.push_back(names[i]);
      }
    }
    return cut;
  }

  void add(std::string_view name, std::unique_ptr<DeflatingSource> state) {
    std::string entryName(name);
    addEntry(handle(), entryName, state.get());
    sources.push_back(std::move(state));
    names.push_back(std::move(entryName));
  }

  static void addEntry(zip_t* target, const std::string& name, DeflatingSource* state) {
    zip_source_t* source = zip_source_function(target, &DeflatingSource::callback, state);
    if (source == nullptr) {
      throw std::runtime_error(fmt::format("{}: {}", name, zip_strerror(target)));
    }
    const zip_int64_t index = zip_file_add(target, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      const std::string message = fmt::format("{}: {}", name, zip_strerror(target));
      zip_source_free(source);
      throw std::runtime_error(message);
    }
    // The method must be named: libzip's default would store entries that do not shrink, and
    // naming the method that the source already delivers keeps libzip from compressing again.
    if (zip_set_file_compression(target, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0) {
      throw std::runtime_error(fmt::format("{}: {}", name, zip_strerror(target)));
    }
  }

  // Whether close() assembles the archive in memory first (DeflateOptions::inMemoryArchive).
  bool fitsInMemory() const {
    if (sources.empty()) {
      return false;  // libzip removes the file of an empty archive; the usual way does that
    }
    zip_uint64_t total = 0;
    for (const auto& source : sources) {
      const std::optional<zip_uint64_t> size = source->expectedSize();
      if (!size) {
        return false;
      }
      total += *size;
    }
    return total <= options.inMemoryArchive;
  }

  // The whole archive's bytes as libzip writes them into a buffer, or nothing when that fails
  // for any reason: the usual way then writes the archive, or reports why it cannot.
  std::optional<std::string> assembleInMemory() {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (buffer == nullptr) {
      zip_error_fini(&error);
      return std::nullopt;
    }
    // The buffer must outlive the archive's zip_close, which would free it.
    zip_source_keep(buffer);
    struct SourceDeleter {
      void operator()(zip_source_t* source) const { zip_source_free(source); }
    };
    const std::unique_ptr<zip_source_t, SourceDeleter> release(buffer);
    ArchiveHandle memory(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!memory) {
      return std::nullopt;
    }
    try {
      for (std::size_t i = 0; i < sources.size(); ++i) {
        addEntry(memory.get(), names[i], sources[i].get());
      }
      if (closeWith(memory.get(), sources.size(), true) != 0) {
        return std::nullopt;
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
    memory.release();  // zip_close freed it
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        zip_source_open(buffer) != 0) {
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
      return std::nullopt;
    }
    return bytes;
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&& other) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&& other) noexcept = default;

ZipWriter ZipWriter::create(const std::filesystem::path& path, DeflateOptions options) {
  if (options.chunkSize < DeflateOptions::kMinChunkSize ||
      options.chunkSize > DeflateOptions::kMaxChunkSize) {
    throw std::invalid_argument("ZipWriter: chunk size out of range");
  }
  // libzip touches the file system only in zip_close, through a temporary file that it renames
  // over `path`. Creating the file now reports an unwritable path here, before any work is done.
  const int fd = openForWriting(path);
  if (fd < 0) {
    throwFileError(errno, path);
  }
  ::close(fd);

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
  impl->options = options;
  impl->path = path;
  return ZipWriter(std::move(impl));
}

void ZipWriter::addBytes(std::string_view name, std::string bytes) {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::addBytes after close");
  }
  m_impl->add(name, std::make_unique<DeflatingSource>(std::move(bytes)));
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& file,
                        std::optional<DeflatedPrefix> prefix) {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::addFile after close");
  }
  // The file is read only while close() writes its entry; opening it here too reports an
  // unreadable file at the point where it is added, and keeps no descriptor open meanwhile.
  std::error_code error;
  const adapter::RegularFile probe = adapter::RegularFile::open(file, error);
  if (error) {
    throw std::system_error(error, text::escapeControlCharacters(file.string()));
  }
  m_impl->add(name, std::make_unique<DeflatingSource>(file, probe.size(), std::move(prefix)));
}

std::size_t ZipWriter::size() const { return m_impl ? m_impl->sources.size() : 0; }

ZipCloseResult ZipWriter::close() {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::close after close");
  }
  // The writer is spent whatever happens below.
  const std::unique_ptr<Impl> impl = std::move(m_impl);
  if (impl->fitsInMemory()) {
    if (std::optional<std::string> bytes = impl->assembleInMemory()) {
      ZipCloseResult written = writeWholeFile(impl->path, *bytes);
      return written.ok() ? ZipCloseResult::written(impl->cutEntries()) : written;
    }
  }
  try {
    return impl->write();
  } catch (const std::exception& error) {
    // No threads to deflate with, or no memory for them: the archive is discarded unwritten.
    return ZipCloseResult::failed(error.what());
  }
}

}  // namespace ostrevane::data
