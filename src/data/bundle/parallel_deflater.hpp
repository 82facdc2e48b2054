#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/regular_file.hpp"

namespace ostrevane::data {

// How ParallelDeflater shares out its work.
struct DeflateOptions {
  static constexpr std::size_t kMinChunkSize = std::size_t{32} << 10;  // deflate's window
  static constexpr std::size_t kMaxChunkSize = std::size_t{64} << 20;

  // Threads that deflate; 0 means one per hardware thread.
  unsigned threads = 0;
  // Members longer than this are split into chunks of this many bytes, deflated at once and
  // joined into one stream; within [kMinChunkSize, kMaxChunkSize].
  std::size_t chunkSize = std::size_t{256} << 10;
  // ZipWriter assembles an archive whose entries total at most this many bytes (by their sizes
  // when added) in memory and writes it to its file at once, so that libzip makes no temporary
  // file: naming one starts a cryptographic random-number generator, which costs a small archive
  // more than all its other work.
  std::size_t inMemoryArchive = std::size_t{64} << 10;
  // A file member without a length (its file reported a size of 0 when it was measured, as the
  // files of /proc do) is read to the file's end, but no further than this many bytes: the
  // member then holds the file's first bytes, as copyFileExclusively's copy would.
  std::uint64_t sizelessFileLimit = adapter::kSizelessFileLimit;
};

// The start of a file member deflated ahead of time: the stream of its first `length` bytes,
// made of pieces that deflatePiece() gave, in a file of its own.
struct DeflatedPrefix {
  std::filesystem::path file;
  std::uint64_t length = 0;  // of the member's bytes it stands for
  std::uint32_t crc = 0;     // CRC-32 of those bytes
};

// The bytes of one member: a file, read from its start to its end (or to its length) when its
// turn comes, or bytes in memory, which must outlive the deflater.
struct DeflateInput {
  std::filesystem::path file;  // empty for bytes in memory
  std::string_view bytes;
  // The member's length as known in advance, if it is; it only sizes the thread pool.
  std::uint64_t expectedSize = 0;
  // For a file: its first bytes deflated already; the rest is read and deflated after them.
  std::optional<DeflatedPrefix> prefix = std::nullopt;
  // For a file: the member is at most its first `length` bytes (its size when it was measured),
  // so that a file that another process still writes cannot hold the deflater. Without one, at
  // most the options' sizelessFileLimit bytes, and the file is read without waiting: a read that
  // would block ends it as its end does.
  std::optional<std::uint64_t> length = std::nullopt;
};

// Deflates `input` as a piece of a member's stream that more pieces follow, exactly as the
// deflater does a chunk that is not a member's last: primed with `dictionary` (the up to 32 KiB
// before it) and ended by a sync flush. Appends the compressed bytes to `out`; false when zlib
// fails. Pieces of consecutive bytes, each primed with the bytes before it, joined in order and
// followed by the deflater's own chunks of the rest, make one standard stream.
bool deflatePiece(std::string_view dictionary, std::string_view input, std::string& out);

// Deflates members, one after another as a reader takes them, on a pool of threads: each
// member becomes one raw deflate stream at zlib's default level (6, memory level 8, default
// strategy). A member of one chunk or less is deflated exactly as one zlib stream would be. A
// longer one is cut into chunks that are deflated independently, each primed with the 32 KiB
// before it as dictionary and ended by a sync flush, the last one finished, so that their
// concatenation is one standard stream; the CRCs are combined by the caller.
//
// A fixed number of chunks (about two per thread) is in memory at any time, whatever the
// members' sizes. The pool is private to the deflater and touches nothing else; the threads
// stop when it is destroyed.
class ParallelDeflater {
 public:
  // One piece of a member's stream, handed out in stream order, member after member.
  struct Chunk {
    std::size_t member = 0;  // index into the inputs
    const unsigned char* compressed = nullptr;
    std::size_t compressedSize = 0;
    std::size_t inputSize = 0;
    std::uint32_t crc = 0;  // CRC-32 of this chunk's input bytes alone
    bool last = false;      // ends the member's stream
    // When nonzero, the member's file could not be opened (`opening`) or read, with this system
    // error; the chunk holds no data and nothing follows it.
    int fileError = 0;
    bool opening = false;
    // On a member's last chunk: its file, read without a length, went on past the options'
    // sizelessFileLimit; the member holds its first bytes only.
    bool cut = false;
    bool zlibFailed = false;   // deflate itself failed
    bool outOfMemory = false;  // a buffer could not be had
    // Whether the member failed here; nothing follows a failed chunk.
    bool failed() const { return fileError != 0 || zlibFailed || outOfMemory; }
  };

  // Starts the reader and the pool at once. Throws std::invalid_argument for a chunk size out
  // of range and std::system_error when no thread can be started.
  ParallelDeflater(std::vector<DeflateInput> inputs, DeflateOptions options);

  // Reads and deflates every member at once on the calling thread, for inputs so small that
  // handing them to threads costs more than deflating them. Once the files have given more than
  // `limit` bytes in all, the member being read fails as if out of memory.
  struct OnThisThread {
    std::size_t limit = 0;
  };
  ParallelDeflater(std::vector<DeflateInput> inputs, DeflateOptions options, OnThisThread inline_);
  // Stops the threads, also when chunks were never taken.
  ~ParallelDeflater();
  ParallelDeflater(const ParallelDeflater&) = delete;
  ParallelDeflater& operator=(const ParallelDeflater&) = delete;

  // The next chunk, waiting until it is deflated; nullptr after the last member's last chunk or
  // after a failed chunk. The chunk stays valid until the next call.
  const Chunk* next();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace ostrevane::data
