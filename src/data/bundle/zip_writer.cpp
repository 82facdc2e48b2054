#include "data/bundle/zip_writer.hpp"

#include <fmt/format.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace ostrevane::data {
namespace {

// Large reads keep system calls and deflate calls few; libzip itself copies in 8 KiB pieces.
constexpr std::size_t kReadChunk = std::size_t{1} << 18;

struct ArchiveDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDeleter>;

struct FileDeleter {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileDeleter>;

struct DeflaterDeleter {
  void operator()(z_stream* stream) const {
    deflateEnd(stream);
    delete stream;
  }
};
using DeflaterHandle = std::unique_ptr<z_stream, DeflaterDeleter>;

[[noreturn]] void throwFileError(int error, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), path.string());
}

// One entry's data as libzip reads it: the bytes of a file or of a buffer, deflated here by
// zlib with exactly compress2's parameters (level Z_DEFAULT_COMPRESSION, which is 6, 8 as the
// memory level, default strategy) and handed to libzip as already-compressed deflate data, with
// the CRC and sizes known once the stream ends. libzip's own deflate cannot be used: it reads
// level 0 as zlib's best compression (9) and always deflates with memory level 9.
class DeflatingSource {
 public:
  // `size` is the file's size when it was added, if known.
  DeflatingSource(std::filesystem::path path, std::optional<zip_uint64_t> size)
      : m_path(std::move(path)), m_expectedSize(size) {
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

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        return open();
      case ZIP_SOURCE_READ:
        return read(static_cast<unsigned char*>(data), length);
      case ZIP_SOURCE_CLOSE:
        m_file.reset();
        m_deflater.reset();
        m_buffer = std::vector<unsigned char>();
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

  zip_int64_t failFile(int zipError, int systemError) {
    m_fileFailure = systemError != 0 ? systemError : EIO;
    return fail(zipError, systemError);
  }

  zip_int64_t open() {
    m_crc = crc32_z(0, nullptr, 0);
    m_consumed = 0;
    m_produced = 0;
    m_inputDone = false;
    m_finished = false;
    m_offset = 0;
    if (isFile()) {
      m_file.reset(std::fopen(m_path.c_str(), "rb"));
      if (!m_file) {
        return failFile(ZIP_ER_OPEN, errno);
      }
      // Reads are large already; a stdio buffer would only add a copy.
      std::setvbuf(m_file.get(), nullptr, _IONBF, 0);
      m_buffer.resize(kReadChunk);
    }
    m_deflater.reset(new z_stream{});
    if (deflateInit2(m_deflater.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      m_deflater.reset();  // deflateEnd refuses a stream that never started; the memory is freed
      return fail(ZIP_ER_MEMORY, 0);
    }
    return 0;
  }

  // Gives deflate the next piece of input and counts it into the CRC.
  bool refill() {
    const unsigned char* next = nullptr;
    std::size_t count = 0;
    if (isFile()) {
      count = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file.get());
      if (count < m_buffer.size()) {
        if (std::ferror(m_file.get()) != 0) {
          failFile(ZIP_ER_READ, errno);
          return false;
        }
        m_inputDone = true;
      }
      next = m_buffer.data();
    } else {
      count = std::min(m_bytes.size() - m_offset, kReadChunk);
      next = reinterpret_cast<const unsigned char*>(m_bytes.data()) + m_offset;
      m_offset += count;
      m_inputDone = m_offset == m_bytes.size();
    }
    m_crc = crc32_z(m_crc, next, count);
    m_consumed += count;
    m_deflater->next_in = const_cast<unsigned char*>(next);  // zlib does not write through it
    m_deflater->avail_in = static_cast<uInt>(count);
    return true;
  }

  zip_int64_t read(unsigned char* out, zip_uint64_t length) {
    if (m_finished || length == 0) {
      return 0;
    }
    z_stream& stream = *m_deflater;
    stream.next_out = out;
    stream.avail_out =
        static_cast<uInt>(std::min<zip_uint64_t>(length, std::numeric_limits<uInt>::max()));
    const uInt wanted = stream.avail_out;
    while (stream.avail_out > 0 && !m_finished) {
      if (stream.avail_in == 0 && !m_inputDone && !refill()) {
        return -1;
      }
      const int status = deflate(&stream, m_inputDone ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        m_finished = true;
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        return fail(ZIP_ER_ZLIB, 0);
      }
    }
    const uInt produced = wanted - stream.avail_out;
    m_produced += produced;
    return static_cast<zip_int64_t>(produced);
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
  zip_error_t m_error;
  int m_fileFailure = 0;

  FileHandle m_file;
  std::vector<unsigned char> m_buffer;
  std::size_t m_offset = 0;
  DeflaterHandle m_deflater;
  uLong m_crc = 0;
  zip_uint64_t m_consumed = 0;
  zip_uint64_t m_produced = 0;
  bool m_inputDone = false;
  bool m_finished = false;
};

}  // namespace

struct ZipWriter::Impl {
  // One per entry, in entry order. Declared before the archive so that they outlive the
  // libzip sources that call into them.
  std::vector<std::unique_ptr<DeflatingSource>> sources;
  ArchiveHandle archive;

  zip_t* handle() const { return archive.get(); }

  void add(std::string_view name, std::unique_ptr<DeflatingSource> state) {
    const std::string entryName(name);
    zip_source_t* source = zip_source_function(handle(), &DeflatingSource::callback, state.get());
    if (source == nullptr) {
      throw std::runtime_error(fmt::format("{}: {}", entryName, zip_strerror(handle())));
    }
    const zip_int64_t index = zip_file_add(handle(), entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      const std::string message = fmt::format("{}: {}", entryName, zip_strerror(handle()));
      zip_source_free(source);
      throw std::runtime_error(message);
    }
    sources.push_back(std::move(state));
    // The method must be named: libzip's default would store entries that do not shrink, and
    // naming the method that the source already delivers keeps libzip from compressing again.
    if (zip_set_file_compression(handle(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) <
        0) {
      throw std::runtime_error(fmt::format("{}: {}", entryName, zip_strerror(handle())));
    }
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
  m_impl->add(name, std::make_unique<DeflatingSource>(std::move(bytes)));
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& file) {
  if (!m_impl) {
    throw std::logic_error("ZipWriter::addFile after close");
  }
  // The file is read only while close() writes its entry; opening it here too reports an
  // unreadable file at the point where it is added, and keeps no descriptor open meanwhile.
  std::FILE* probe = std::fopen(file.c_str(), "rb");
  if (probe == nullptr) {
    throwFileError(errno, file);
  }
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
  std::fclose(probe);
  m_impl->add(name, std::make_unique<DeflatingSource>(
                        file, sizeError ? std::nullopt : std::optional<zip_uint64_t>(size)));
}

std::size_t ZipWriter::size() const { return m_impl ? m_impl->sources.size() : 0; }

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

  // A failure while reading an entry's file leaves nothing on disk: libzip drops its temporary
  // file. Write the entries before that one again, so the archive holds what came before.
  const auto failed = std::find_if(impl->sources.begin(), impl->sources.end(),
                                   [](const auto& source) { return source->fileFailure() != 0; });
  if (failed != impl->sources.end()) {
    message = fmt::format("{}: {}", (*failed)->path().string(),
                          std::generic_category().message((*failed)->fileFailure()));
    for (auto index = static_cast<zip_uint64_t>(failed - impl->sources.begin());
         index < impl->sources.size(); ++index) {
      zip_delete(impl->handle(), index);
    }
    if (zip_close(impl->handle()) == 0) {
      impl->archive.release();
    }
  }
  return ZipCloseResult::failed(std::move(message));
}

}  // namespace ostrevane::data
