#include "data/bundle/parallel_deflater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ostrevane::data {
namespace {

// Deflate looks back at most this far, so this much of the previous chunk primes the next.
constexpr std::size_t kWindow = DeflateOptions::kMinChunkSize;
// A chunk's input buffer starts this large and grows up to the chunk size, so that a large
// chunk size costs memory only for members that need it.
constexpr std::size_t kFirstRead = std::size_t{1} << 20;

struct FileDeleter {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileDeleter>;

// A growable byte buffer that, unlike std::vector, does not zero what it adds.
class Buffer {
 public:
  unsigned char* data() { return m_data.get(); }
  std::size_t capacity() const { return m_capacity; }

  // Makes room for `size` bytes, keeping the first `kept`.
  void reserve(std::size_t size, std::size_t kept) {
    if (size <= m_capacity) {
      return;
    }
    auto grown = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (kept > 0) {
      std::memcpy(grown.get(), m_data.get(), kept);
    }
    m_data = std::move(grown);
    m_capacity = size;
  }

 private:
  std::unique_ptr<unsigned char[]> m_data;
  std::size_t m_capacity = 0;
};

// One chunk on its way: filled by the reader, deflated by a worker, taken by the consumer.
struct Slot {
  ParallelDeflater::Chunk chunk;
  Buffer input;  // for a file: the dictionary, then the chunk's bytes
  const unsigned char* dictionary = nullptr;
  std::size_t dictionaryLength = 0;
  const unsigned char* data = nullptr;
  Buffer output;
  bool deflated = false;
  // A small file that the worker reads itself, whole, before it deflates it.
  const std::filesystem::path* wholeFile = nullptr;

  void reset(std::size_t member) {
    chunk = ParallelDeflater::Chunk{};
    chunk.member = member;
    dictionary = nullptr;
    dictionaryLength = 0;
    data = nullptr;
    deflated = false;
    wholeFile = nullptr;
  }
};

// A small file read by a worker is deflated as one chunk, however much it has grown since it
// was measured (the members after it are on their way already): up to this many bytes, past
// which it fails as too large. A file with a length never grows past that.
constexpr std::size_t kWholeFileLimit = std::size_t{1} << 30;

// Opens `path` for reading. O_NONBLOCK keeps a FIFO that took a file's place from holding the
// reader until some writer comes; anything but a regular file fails (EINVAL).
int openRegularFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Whether `file`, read to its bound, still gives bytes. A few are asked for, in a multiple of 8:
// the page map of a process refuses any other count. A read that fails or would block gives none.
bool goesOn(std::FILE* file) {
  unsigned char probe[64];
  return std::fread(probe, 1, sizeof probe, file) > 0;
}

// Reads the slot's whole file, measured at `expected` bytes, into its input; no more than
// `length` bytes.
void readWholeFile(Slot& slot, std::size_t expected, std::uint64_t length) {
  constexpr std::size_t limit = kWholeFileLimit;
  ParallelDeflater::Chunk& chunk = slot.chunk;
  // One byte more than expected, so that the second read already finds the end.
  slot.input.reserve(std::min(expected, limit) + 1, 0);
  const int fd = openRegularFile(*slot.wholeFile);
  if (fd < 0) {
    chunk.fileError = errno != 0 ? errno : EIO;
    chunk.opening = true;
    return;
  }
  std::size_t filled = 0;
  int error = 0;
  for (;;) {
    if (filled == slot.input.capacity()) {
      if (filled > limit) {
        error = EFBIG;
        break;
      }
      slot.input.reserve(std::min(std::max<std::size_t>(2 * filled, 4096), limit + 1), filled);
    }
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(slot.input.capacity() - filled, length - filled));
    if (wanted == 0) {
      break;
    }
    const ssize_t got = ::read(fd, slot.input.data() + filled, wanted);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno != 0 ? errno : EIO;
      break;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (error == 0 && filled > limit) {
    error = EFBIG;
  }
  if (error != 0) {
    chunk.fileError = error;
    return;
  }
  slot.data = slot.input.data();
  chunk.inputSize = filled;
}

struct DeflaterDeleter {
  void operator()(z_stream* stream) const {
    deflateEnd(stream);
    delete stream;
  }
};
using DeflaterHandle = std::unique_ptr<z_stream, DeflaterDeleter>;

// compress2's parameters, as a raw stream.
DeflaterHandle startDeflater() {
  DeflaterHandle stream(new z_stream{});
  if (deflateInit2(stream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    stream.release();  // deflateEnd refuses a stream that never started; free it plainly
    return nullptr;
  }
  return stream;
}

// Deflates one chunk into its slot's output, reusing `stream` (nullptr when it never started).
void deflateSlot(z_stream* stream, Slot& slot) {
  ParallelDeflater::Chunk& chunk = slot.chunk;
  chunk.crc =
      static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), slot.data, chunk.inputSize));
  if (stream == nullptr || deflateReset(stream) != Z_OK ||
      (slot.dictionaryLength > 0 &&
       deflateSetDictionary(stream, slot.dictionary, static_cast<uInt>(slot.dictionaryLength)) !=
           Z_OK)) {
    chunk.zlibFailed = true;
    return;
  }
  // The bound covers a finished stream; a sync flush adds a few bytes, so leave room for them.
  slot.output.reserve(deflateBound(stream, static_cast<uLong>(chunk.inputSize)) + 64, 0);
  stream->next_in = const_cast<unsigned char*>(slot.data);  // zlib does not write through it
  stream->avail_in = static_cast<uInt>(chunk.inputSize);
  stream->next_out = slot.output.data();
  stream->avail_out = static_cast<uInt>(slot.output.capacity());
  const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    const int status = deflate(stream, flush);
    if (status == Z_STREAM_END) {
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      chunk.zlibFailed = true;
      return;
    }
    if (stream->avail_out > 0) {
      // A sync flush is complete once deflate leaves output space unused; finishing with room
      // left but no end would loop for ever.
      if (flush == Z_SYNC_FLUSH && stream->avail_in == 0) {
        break;
      }
      chunk.zlibFailed = true;
      return;
    }
    const std::size_t written = stream->total_out;
    slot.output.reserve(slot.output.capacity() * 2, written);
    stream->next_out = slot.output.data() + written;
    stream->avail_out = static_cast<uInt>(slot.output.capacity() - written);
  }
  chunk.compressed = slot.output.data();
  chunk.compressedSize = stream->total_out;
}

// A deflated prefix is passed on in pieces of this size. The reader runs ahead through every
// free slot, and each keeps the largest piece it held: they stay small.
constexpr std::size_t kPrefixPiece = std::size_t{64} << 10;

}  // namespace

bool deflatePiece(std::string_view dictionary, std::string_view input, std::string& out) {
  thread_local const DeflaterHandle stream = startDeflater();
  if (stream == nullptr || deflateReset(stream.get()) != Z_OK) {
    return false;
  }
  if (dictionary.size() > kWindow) {
    dictionary = dictionary.substr(dictionary.size() - kWindow);
  }
  if (!dictionary.empty() &&
      deflateSetDictionary(stream.get(), reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) != Z_OK) {
    return false;
  }
  const std::size_t start = out.size();
  // The bound covers a finished stream; a sync flush adds a few bytes, so leave room for them.
  out.resize(start + deflateBound(stream.get(), static_cast<uLong>(input.size())) + 64);
  stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream->avail_in = static_cast<uInt>(input.size());
  for (;;) {
    const std::size_t written = start + stream->total_out;
    stream->next_out = reinterpret_cast<Bytef*>(out.data() + written);
    stream->avail_out = static_cast<uInt>(out.size() - written);
    const int status = deflate(stream.get(), Z_SYNC_FLUSH);
    if (status != Z_OK && status != Z_BUF_ERROR) {
      out.resize(start);
      return false;
    }
    if (stream->avail_out > 0 && stream->avail_in == 0) {
      break;
    }
    out.resize(out.size() * 2);
  }
  out.resize(start + stream->total_out);
  return true;
}

struct ParallelDeflater::State {
  std::vector<DeflateInput> inputs;
  std::size_t chunkSize = 0;
  std::uint64_t sizelessFileLimit = 0;

  // How many of a file's bytes the member holds at most: its length, or the bound for a file
  // that had none.
  std::uint64_t lengthOf(const DeflateInput& input) const {
    return input.length.value_or(sizelessFileLimit);
  }

  std::mutex mutex;
  std::condition_variable slotFree;    // the reader waits for a slot
  std::condition_variable workQueued;  // the workers wait for a chunk to deflate
  std::condition_variable chunkDone;   // the consumer waits for the next chunk in order
  std::vector<std::unique_ptr<Slot>> slots;
  std::vector<Slot*> free;
  std::deque<Slot*> queued;   // to deflate, in order
  std::deque<Slot*> ordered;  // every dispatched chunk, in stream order
  Slot* taken = nullptr;      // the consumer's current chunk
  bool readerDone = false;
  bool failed = false;  // the consumer has taken a failed chunk
  bool stopping = false;

  std::vector<std::thread> threads;

  // Deflating on the constructor's thread (OnThisThread): slots are made as needed, chunks are
  // deflated as they are dispatched, and the files may give at most `inlineLimit` bytes.
  bool synchronous = false;
  std::size_t inlineLimit = 0;
  std::size_t inlineRead = 0;
  DeflaterHandle inlineStream;

  // A free slot for member `member`, or nullptr when the deflater stops.
  Slot* acquire(std::size_t member) {
    std::unique_lock lock(mutex);
    if (synchronous && free.empty()) {
      slots.push_back(std::make_unique<Slot>());
      free.push_back(slots.back().get());
    }
    slotFree.wait(lock, [&] { return stopping || !free.empty(); });
    if (stopping) {
      return nullptr;
    }
    Slot* slot = free.back();
    free.pop_back();
    slot->reset(member);
    return slot;
  }

  void recycle(Slot* slot) {
    {
      const std::lock_guard lock(mutex);
      free.push_back(slot);
    }
    slotFree.notify_one();
  }

  void dispatch(Slot* slot) {
    if (synchronous) {
      try {
        deflateSlot(inlineStream.get(), *slot);
      } catch (const std::bad_alloc&) {
        slot->chunk.outOfMemory = true;
      }
      slot->deflated = true;
      const std::lock_guard lock(mutex);
      ordered.push_back(slot);
      return;
    }
    {
      const std::lock_guard lock(mutex);
      ordered.push_back(slot);
      queued.push_back(slot);
    }
    workQueued.notify_one();
  }

  // A piece that needs no deflating (of a deflated prefix).
  void dispatchReady(Slot* slot) {
    slot->deflated = true;
    {
      const std::lock_guard lock(mutex);
      ordered.push_back(slot);
    }
    chunkDone.notify_one();
  }

  // Passes a member's deflated prefix on, piece by piece; the first piece stands for all its
  // bytes and their CRC. False when the member failed here.
  bool readPrefix(std::size_t member, const DeflatedPrefix& prefix) {
    FileHandle file(std::fopen(prefix.file.c_str(), "rb"));
    if (!file) {
      return fail(member, errno, true);
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    bool first = true;
    for (;;) {
      Slot* slot = acquire(member);
      if (slot == nullptr) {
        return false;
      }
      slot->output.reserve(kPrefixPiece, 0);
      const std::size_t count = std::fread(slot->output.data(), 1, kPrefixPiece, file.get());
      if (count < kPrefixPiece && std::ferror(file.get()) != 0) {
        const int error = errno;
        recycle(slot);
        return fail(member, error, false);
      }
      if (count == 0 && !first) {
        recycle(slot);
        return true;
      }
      slot->chunk.compressed = slot->output.data();
      slot->chunk.compressedSize = count;
      if (first) {
        slot->chunk.inputSize = static_cast<std::size_t>(prefix.length);
        slot->chunk.crc = prefix.crc;
        first = false;
      }
      dispatchReady(slot);
      if (count < kPrefixPiece) {
        return true;
      }
    }
  }

  // A member failed: the slot carries the failure, and nothing is read after it.
  void dispatchFailure(Slot* slot) {
    slot->deflated = true;
    {
      const std::lock_guard lock(mutex);
      ordered.push_back(slot);
    }
    chunkDone.notify_one();
  }

  void read() {
    for (std::size_t member = 0; member < inputs.size(); ++member) {
      bool complete = false;
      try {
        complete = inputs[member].file.empty() ? readBytes(member) : readFile(member);
      } catch (const std::bad_alloc&) {
        if (Slot* slot = acquire(member)) {
          slot->chunk.outOfMemory = true;
          dispatchFailure(slot);
        }
      }
      if (!complete) {
        break;
      }
    }
    {
      const std::lock_guard lock(mutex);
      readerDone = true;
    }
    chunkDone.notify_one();
  }

  bool readBytes(std::size_t member) {
    const std::string_view bytes = inputs[member].bytes;
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t offset = 0;
    do {
      Slot* slot = acquire(member);
      if (slot == nullptr) {
        return false;
      }
      slot->dictionaryLength = std::min(offset, kWindow);
      slot->dictionary = base + offset - slot->dictionaryLength;
      slot->data = base + offset;
      slot->chunk.inputSize = std::min(chunkSize, bytes.size() - offset);
      offset += slot->chunk.inputSize;
      slot->chunk.last = offset == bytes.size();
      dispatch(slot);
    } while (offset < bytes.size());
    return true;
  }

  // Reads the file chunk by chunk. A chunk is sent on only once the read after it has shown
  // whether the file goes on, so that the stream is finished by the chunk that holds its end.
  bool readFile(std::size_t member) {
    const std::filesystem::path& path = inputs[member].file;
    const std::optional<DeflatedPrefix>& prefix = inputs[member].prefix;
    // A small file is opened and read by the worker that deflates it: one thread opening many
    // small files one by one would hold the others up.
    if (!synchronous && !prefix && inputs[member].expectedSize > 0 &&
        inputs[member].expectedSize <= chunkSize / 2) {
      Slot* slot = acquire(member);
      if (slot == nullptr) {
        return false;
      }
      slot->wholeFile = &path;
      slot->chunk.last = true;
      dispatch(slot);
      return true;
    }
    if (prefix && !readPrefix(member, *prefix)) {
      return false;
    }
    const int fd = openRegularFile(path);
    FileHandle file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!file) {
      const int error = errno;
      if (fd >= 0) {
        ::close(fd);
      }
      return fail(member, error, true);
    }
    // Reads are large already; a stdio buffer would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // After a prefix, the first chunk is primed with the prefix's last bytes.
    std::vector<unsigned char> primer;
    if (prefix && prefix->length > 0) {
      const std::uint64_t from = prefix->length - std::min<std::uint64_t>(prefix->length, kWindow);
      primer.resize(static_cast<std::size_t>(prefix->length - from));
      if (fseeko(file.get(), static_cast<off_t>(from), SEEK_SET) != 0 ||
          std::fread(primer.data(), 1, primer.size(), file.get()) != primer.size()) {
        return fail(member, std::ferror(file.get()) != 0 ? errno : EIO, false);
      }
    }
    // What is left to read after the prefix.
    const std::uint64_t length = lengthOf(inputs[member]);
    std::uint64_t left = length - std::min(length, prefix ? prefix->length : 0);
    // A file without a length was left non-blocking by openRegularFile: the kernel's log and a
    // tracing pipe report no size, and once drained their reads would wait for ever.
    const bool sizeless = !inputs[member].length;
    bool cut = false;
    Slot* held = nullptr;
    for (;;) {
      Slot* slot = acquire(member);
      if (slot == nullptr) {
        if (held != nullptr) {
          recycle(held);
        }
        return false;
      }
      const std::size_t dictionary = held != nullptr ? kWindow : primer.size();
      slot->input.reserve(dictionary + std::min(chunkSize, kFirstRead), 0);
      if (held != nullptr) {
        std::memcpy(slot->input.data(), held->data + held->chunk.inputSize - kWindow, kWindow);
      } else if (!primer.empty()) {
        std::memcpy(slot->input.data(), primer.data(), primer.size());
      }
      std::size_t filled = 0;
      bool ended = false;
      while (filled < chunkSize) {
        if (dictionary + filled == slot->input.capacity()) {
          slot->input.reserve(std::min(dictionary + chunkSize, 2 * slot->input.capacity()),
                              dictionary + filled);
        }
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
            std::min(chunkSize - filled, slot->input.capacity() - dictionary - filled), left));
        if (wanted == 0) {
          ended = true;
          cut = sizeless && goesOn(file.get());
          break;
        }
        const std::size_t count =
            std::fread(slot->input.data() + dictionary + filled, 1, wanted, file.get());
        filled += count;
        left -= count;
        inlineRead += count;
        if (synchronous && inlineRead > inlineLimit) {
          if (held != nullptr) {
            recycle(held);
          }
          slot->reset(member);
          slot->chunk.outOfMemory = true;
          dispatchFailure(slot);
          return false;
        }
        if (count < wanted) {
          if (std::ferror(file.get()) != 0 &&
              !(sizeless && (errno == EAGAIN || errno == EWOULDBLOCK))) {
            const int error = errno;
            if (held != nullptr) {
              recycle(held);
            }
            recycle(slot);
            return fail(member, error, false);
          }
          ended = true;
          break;
        }
      }
      if (filled == 0 && held != nullptr) {
        held->chunk.last = true;
        held->chunk.cut = cut;
        dispatch(held);
        recycle(slot);
        return true;
      }
      if (held != nullptr) {
        dispatch(held);
      }
      slot->dictionary = slot->input.data();
      slot->dictionaryLength = dictionary;
      slot->data = slot->input.data() + dictionary;
      slot->chunk.inputSize = filled;
      if (ended) {
        slot->chunk.last = true;
        slot->chunk.cut = cut;
        dispatch(slot);
        return true;
      }
      held = slot;
    }
  }

  bool fail(std::size_t member, int error, bool opening) {
    Slot* slot = acquire(member);
    if (slot != nullptr) {
      slot->chunk.fileError = error != 0 ? error : EIO;
      slot->chunk.opening = opening;
      dispatchFailure(slot);
    }
    return false;
  }

  void work() {
    const DeflaterHandle stream = startDeflater();
    for (;;) {
      Slot* slot = nullptr;
      {
        std::unique_lock lock(mutex);
        workQueued.wait(lock, [&] { return stopping || !queued.empty(); });
        if (stopping) {
          return;
        }
        slot = queued.front();
        queued.pop_front();
      }
      try {
        if (slot->wholeFile != nullptr) {
          const DeflateInput& input = inputs[slot->chunk.member];
          readWholeFile(*slot, static_cast<std::size_t>(input.expectedSize), lengthOf(input));
        }
        if (!slot->chunk.failed()) {
          deflateSlot(stream.get(), *slot);
        }
      } catch (const std::bad_alloc&) {
        slot->chunk.outOfMemory = true;
      }
      bool first = false;
      {
        const std::lock_guard lock(mutex);
        slot->deflated = true;
        first = !ordered.empty() && ordered.front() == slot;
      }
      if (first) {
        chunkDone.notify_one();
      }
    }
  }

  const Chunk* next() {
    std::unique_lock lock(mutex);
    if (taken != nullptr) {
      failed = failed || taken->chunk.failed();
      free.push_back(taken);
      taken = nullptr;
      slotFree.notify_one();
    }
    if (failed) {
      return nullptr;
    }
    chunkDone.wait(lock, [&] {
      return (!ordered.empty() && ordered.front()->deflated) || (readerDone && ordered.empty());
    });
    if (ordered.empty()) {
      return nullptr;
    }
    taken = ordered.front();
    ordered.pop_front();
    return &taken->chunk;
  }

  void stop() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    slotFree.notify_all();
    workQueued.notify_all();
    for (std::thread& thread : threads) {
      thread.join();
    }
    threads.clear();
  }
};

ParallelDeflater::ParallelDeflater(std::vector<DeflateInput> inputs, DeflateOptions options)
    : m_state(std::make_unique<State>()) {
  if (options.chunkSize < DeflateOptions::kMinChunkSize ||
      options.chunkSize > DeflateOptions::kMaxChunkSize) {
    throw std::invalid_argument("ParallelDeflater: chunk size out of range");
  }
  State& state = *m_state;
  state.inputs = std::move(inputs);
  state.chunkSize = options.chunkSize;
  state.sizelessFileLimit = options.sizelessFileLimit;

  // No more workers than there are chunks to keep busy.
  std::uint64_t chunks = 0;
  for (const DeflateInput& input : state.inputs) {
    const std::uint64_t size = input.file.empty() ? input.bytes.size() : input.expectedSize;
    chunks += std::max<std::uint64_t>(1, (size + options.chunkSize - 1) / options.chunkSize);
  }
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(std::clamp<std::uint64_t>(chunks, 1, std::max(threads, 1u)));

  // Two chunks per worker keep every worker busy while the consumer drains in order; the
  // reader holds one more back until it knows whether its file goes on.
  const std::size_t slots = 2 * std::size_t{threads} + 2;
  state.slots.reserve(slots);
  for (std::size_t i = 0; i < slots; ++i) {
    state.slots.push_back(std::make_unique<Slot>());
    state.free.push_back(state.slots.back().get());
  }

  try {
    state.threads.emplace_back([&state] { state.read(); });
    for (unsigned i = 0; i < threads; ++i) {
      state.threads.emplace_back([&state] { state.work(); });
    }
  } catch (const std::system_error&) {
    // Fewer workers only make it slower; without the reader or any worker nothing would move.
    if (state.threads.size() < 2) {
      state.stop();
      throw;
    }
  }
}

ParallelDeflater::ParallelDeflater(std::vector<DeflateInput> inputs, DeflateOptions options,
                                   OnThisThread inline_)
    : m_state(std::make_unique<State>()) {
  if (options.chunkSize < DeflateOptions::kMinChunkSize ||
      options.chunkSize > DeflateOptions::kMaxChunkSize) {
    throw std::invalid_argument("ParallelDeflater: chunk size out of range");
  }
  State& state = *m_state;
  state.inputs = std::move(inputs);
  state.chunkSize = options.chunkSize;
  state.sizelessFileLimit = options.sizelessFileLimit;
  state.synchronous = true;
  state.inlineLimit = inline_.limit;
  state.inlineStream = startDeflater();
  state.read();
}

ParallelDeflater::~ParallelDeflater() { m_state->stop(); }

const ParallelDeflater::Chunk* ParallelDeflater::next() { return m_state->next(); }

}  // namespace ostrevane::data
