#pragma once

// Independent readers of a written archive: libzip's reader, a walk over the raw central
// directory, and the `unzip` and `python3` programs where they are installed.

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace ostrevane::testing {

struct ArchiveEntry {
  std::string name;
  int method = -1;         // compression method from libzip's reader
  std::string content;     // the entry's bytes, inflated
  std::string compressed;  // the entry's raw deflate stream
};

// Reads every entry of `path` with libzip, in central-directory order.
inline std::vector<ArchiveEntry> readArchive(const std::filesystem::path& path) {
  std::vector<ArchiveEntry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    ADD_FAILURE() << "libzip cannot open " << path << ": error " << error;
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
      ADD_FAILURE() << "zip_stat_index " << i << ": " << zip_strerror(archive);
      break;
    }
    ArchiveEntry entry;
    entry.name = stat.name;
    entry.method = stat.comp_method;
    const auto readAll = [&](zip_flags_t flags, zip_uint64_t size, std::string& into) {
      zip_file_t* file = zip_fopen_index(archive, index, flags);
      if (file == nullptr) {
        ADD_FAILURE() << "zip_fopen_index " << entry.name << ": " << zip_strerror(archive);
        return;
      }
      into.resize(size);
      zip_uint64_t done = 0;
      bool failed = false;
      while (done < size && !failed) {
        const zip_int64_t n = zip_fread(file, into.data() + done, size - done);
        if (n <= 0) {
          ADD_FAILURE() << "zip_fread " << entry.name << ": "
                        << (n == 0 ? "ends early" : zip_file_strerror(file));
          failed = true;
        } else {
          done += static_cast<zip_uint64_t>(n);
        }
      }
      // libzip checks a member's CRC only on the read that finds its end, which a read of
      // exactly its size never makes.
      if (!failed) {
        char beyond = 0;
        const zip_int64_t n = zip_fread(file, &beyond, 1);
        if (n != 0) {
          ADD_FAILURE() << "zip_fread " << entry.name << " at its end: "
                        << (n > 0 ? "more than its size" : zip_file_strerror(file));
          failed = true;
        }
      }
      const int closed = zip_fclose(file);
      if (!failed && closed != 0) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, closed);
        ADD_FAILURE() << "zip_fclose " << entry.name << ": " << zip_error_strerror(&reason);
        zip_error_fini(&reason);
      }
    };
    readAll(0, stat.size, entry.content);
    readAll(ZIP_FL_COMPRESSED, stat.comp_size, entry.compressed);
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

// Why `path` is not a whole archive: libzip cannot open it with its consistency checks, or a
// member does not read to its end with the right CRC. nullopt for a whole archive. The members
// are read a megabyte at a time and not kept, so an archive of any size can be checked.
inline std::optional<std::string> archiveFault(const std::filesystem::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    return "libzip cannot open it: error " + std::to_string(error);
  }
  std::optional<std::string> fault;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<char> buffer(std::size_t{1} << 20);
  for (zip_int64_t i = 0; i < count && !fault; ++i) {
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr) {
      fault = "member " + std::to_string(i) + ": " + zip_strerror(archive);
      break;
    }
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer.data(), buffer.size())) > 0) {
    }
    if (n < 0) {
      fault = "member " + std::to_string(i) + ": " + zip_file_strerror(file);
    }
    zip_fclose(file);
  }
  zip_discard(archive);
  return fault;
}

inline std::vector<std::string> entryNames(const std::vector<ArchiveEntry>& entries) {
  std::vector<std::string> names;
  for (const ArchiveEntry& entry : entries) {
    names.push_back(entry.name);
  }
  return names;
}

struct CentralRecord {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
};

// Walks the central directory by hand (end record, then the file headers), so that the
// general-purpose flags that libzip's reader does not expose can be checked.
inline std::vector<CentralRecord> centralDirectory(const std::filesystem::path& path) {
  const std::string bytes = readFile(path);
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  std::vector<CentralRecord> records;
  const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > bytes.size()) {
    ADD_FAILURE() << "no end of central directory in " << path;
    return records;
  }
  EXPECT_EQ(u16(end + 20), 0) << "the archive has a comment";
  std::size_t at = u32(end + 16);
  for (std::uint16_t i = 0; i < u16(end + 10); ++i) {
    if (at + 46 > bytes.size() || u32(at) != 0x02014b50u) {
      ADD_FAILURE() << "bad central file header " << i;
      break;
    }
    CentralRecord record;
    record.flags = u16(at + 8);
    record.method = u16(at + 10);
    const std::size_t nameLength = u16(at + 28);
    record.name = bytes.substr(at + 46, nameLength);
    records.push_back(record);
    at += 46 + nameLength + u16(at + 30) + u16(at + 32);
  }
  return records;
}

// Raw deflate (no zlib header) of `bytes` at `level` with the given memory level.
inline std::string rawDeflate(const std::string& bytes, int level, int memLevel) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    ADD_FAILURE() << "deflateInit2";
    return {};
  }
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Checks every entry as zlib's default level (6) deflates it: the general-purpose flags say
// "normal" and the stream equals zlib's own output at level 6 (at either memory level).
inline void expectDefaultDeflate(const std::filesystem::path& path) {
  for (const CentralRecord& record : centralDirectory(path)) {
    EXPECT_EQ(record.method, 8) << record.name;
    EXPECT_EQ(record.flags & 0x6, 0) << record.name << " is not flagged as normal compression";
    EXPECT_NE(record.name.back(), '/') << "directory entry " << record.name;
  }
  for (const ArchiveEntry& entry : readArchive(path)) {
    EXPECT_TRUE(entry.compressed == rawDeflate(entry.content, 6, 8) ||
                entry.compressed == rawDeflate(entry.content, 6, 9))
        << entry.name << " is not deflated at level 6";
  }
}

inline bool haveProgram(const char* probe) { return std::system(probe) == 0; }

// Runs `unzip -t` on the archive; skipped (returns nullopt) when unzip is not installed.
inline std::optional<bool> unzipTests(const std::filesystem::path& path) {
  if (!haveProgram("unzip -v >/dev/null 2>&1")) {
    return std::nullopt;
  }
  const std::string command = "unzip -tqq '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Has Python's zipfile read the archive: every entry's CRC checked, every entry deflated, no
// directory entries, and the names in `expected` order. Skipped when python3 is not installed.
inline std::optional<bool> pythonReads(const std::filesystem::path& path,
                                       const std::vector<std::string>& expected) {
  if (!haveProgram("python3 -c 'import zipfile' >/dev/null 2>&1")) {
    return std::nullopt;
  }
  std::string names;
  for (const std::string& name : expected) {
    names += name + "\n";
  }
  const TempDir scratch;
  const auto namesFile = scratch.write("names", names);
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "infos = z.infolist()\n"
      "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in infos)\n"
      "assert not any(i.is_dir() for i in infos)\n"
      "assert z.comment == b''\n"
      "assert [i.filename for i in infos] == open(sys.argv[2]).read().splitlines()\n";
  const auto scriptFile = scratch.write("check.py", script);
  const std::string command =
      "python3 '" + scriptFile.string() + "' '" + path.string() + "' '" + namesFile.string() + "'";
  return std::system(command.c_str()) == 0;
}

// The external readers' verdicts, skipping those that are not installed.
inline void expectExternalReadersAccept(const std::filesystem::path& path,
                                        const std::vector<std::string>& names) {
  if (const auto unzip = unzipTests(path)) {
    EXPECT_TRUE(*unzip) << "unzip -t rejects " << path;
  }
  if (const auto python = pythonReads(path, names)) {
    EXPECT_TRUE(*python) << "Python's zipfile rejects " << path;
  }
}

}  // namespace ostrevane::testing
