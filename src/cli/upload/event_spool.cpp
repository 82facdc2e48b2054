/*
 * Holds the events of one upload in a temporary file, in one of two forms. Without a preparation,
 * append() encodes events as binary records into a buffer that spills to the file, and forEach()
 * decodes them again. With one, append() gathers batches that pool tasks turn into JSON lines and
 * write in sequence order, while whole pieces of those lines are deflated ahead into a second
 * file. The pool tasks and the appending thread share their counters under m_linesMutex and wait
 * on m_linesChanged. finishLines() has to come before the lines or the deflated pieces are used,
 * as it sends the last batch and waits for the pool.
 */
#include "cli/upload/event_spool.hpp"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "data/bundle/parallel_deflater.hpp"
#include "data/data_event_status.hpp"
#include "data/data_event_type.hpp"

namespace ostrevane::cli::upload {
namespace {

// 1 MiB: the size at which buffered records go to the file, and also the stdio buffer size for
// writing lines and reading records back.
constexpr std::size_t kFlushAt = std::size_t{1} << 20;

// The prepared lines are deflated ahead in pieces of this size, each primed with the window
// before it.
constexpr std::uint64_t kPiece = std::uint64_t{256} << 10;
constexpr std::uint64_t kWindow = data::DeflateOptions::kMinChunkSize;

// Events per prepared batch, and batches being prepared at once: enough to keep the cores
// busy, few enough that the events held at once stay a small, fixed number.
constexpr std::size_t kBatchEvents = 256;

// hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1. The
// result sizes the pool, and twice the result limits the tasks in flight in dispatch().
std::size_t batchesInFlight() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 1, 8);
}

// Takes the cause from errno, so it has to be called before another call can overwrite it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Writes the bytes in the machine's own order, which RecordReader::number() relies on when it
// copies them straight back.
void putNumber(std::vector<char>& out, std::uint64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

void putText(std::vector<char>& out, std::string_view text) {
  putNumber(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

// Reads the fields of one record back in the order putRecord wrote them.
class RecordReader {
 public:
  // Keeps a view only: the record's bytes have to outlive the reader.
  explicit RecordReader(std::string_view bytes) : m_bytes(bytes) {}

  std::uint64_t number() {
    std::uint64_t value = 0;
    std::memcpy(&value, take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string text() { return std::string(take(static_cast<std::size_t>(number()))); }
  std::string_view take(std::size_t size) {
    // m_at never passes the end, so the subtraction cannot wrap; testing m_at + size instead could
    // overflow on a damaged, huge length.
    if (size > m_bytes.size() - m_at) {
      throw std::runtime_error("event spool record is truncated");
    }
    std::string_view part = m_bytes.substr(m_at, size);
    m_at += size;
    return part;
  }

 private:
  std::string_view m_bytes;
  std::size_t m_at = 0;
};

// Appends one record: an 8-byte length, then the fields in the order readRecord() takes them. A
// change to the order or width of a field has to be made in both.
void putRecord(std::vector<char>& out, const data::DataEvent& event) {
  // An index rather than a pointer, because the inserts below may reallocate the buffer.
  const std::size_t start = out.size();
  putNumber(out, 0);  // the record's length, set below
  putText(out, event.type().value());
  const port::Uuid::Bytes& id = event.id().value().bytes();
  out.insert(out.end(), id.begin(), id.end());
  putNumber(out, static_cast<std::uint64_t>(event.timestamp()));
  putNumber(out, static_cast<std::uint64_t>(event.status()));
  if (event.attachments()) {
    // Stored as size + 1 to tell a missing list from an empty one: 0 is no list, 1 an empty list,
    // 3 a list of two.
    putNumber(out, event.attachments()->size() + 1);
    for (const data::DataEventAttachment& attachment : *event.attachments()) {
      putText(out, attachment.name);
      putText(out, attachment.path);
      putText(out, attachment.contentType);
    }
  } else {
    putNumber(out, 0);
  }
  putNumber(out, event.attributes().size());
  for (const data::attributes::AttributeEntry& entry : event.attributes()) {
    putText(out, entry.key);
    putText(out, entry.value);
  }
  // The length leaves out its own 8 bytes: a record that starts at 100 and ends at 340 stores 232.
  const std::uint64_t length = out.size() - start - sizeof(std::uint64_t);
  std::memcpy(out.data() + start, &length, sizeof length);
}

data::DataEvent readRecord(std::string_view bytes) {
  RecordReader in(bytes);
  data::DataEventType type = data::DataEventType::factory().of(in.text());
  port::Uuid::Bytes id{};
  // The id is the one field of bytes without a length in front, since its size is fixed.
  std::memcpy(id.data(), in.take(id.size()).data(), id.size());
  const auto timestamp = static_cast<std::int64_t>(in.number());
  const auto status = static_cast<data::DataEventStatus>(in.number());
  data::DataEvent::Attachments attachments;
  if (const std::uint64_t present = in.number(); present > 0) {
    attachments.emplace();
    attachments->reserve(static_cast<std::size_t>(present - 1));
    // Starts at 1 to undo the + 1 of putRecord(): a stored 3 reads two attachments, a stored 1
    // none.
    for (std::uint64_t i = 1; i < present; ++i) {
      std::string name = in.text();
      std::string path = in.text();
      attachments->push_back({std::move(name), std::move(path), in.text()});
    }
  }
  data::AttributeMap attributes;
  for (std::uint64_t i = 0, n = in.number(); i < n; ++i) {
    // Read into a local first: the order in which call arguments are evaluated is not fixed, so
    // two in.text() calls inside put() could swap key and value.
    std::string key = in.text();
    attributes.put(std::move(key), in.text());
  }
  return data::DataEvent(std::move(type), data::DataEventId::factory().of(port::Uuid(id)),
                         timestamp, status, std::move(attachments), std::move(attributes));
}

}  // namespace

// A prepared spool opens its file at once, because pool tasks write to it. The other kind waits
// for the first flush(), so a spool that stays small creates no file.
EventSpool::EventSpool(const std::filesystem::path& temporaryDirectory,
                       std::optional<Preparation> preparation)
    : m_directory(temporaryDirectory), m_preparation(std::move(preparation)) {
  if (m_preparation) {
    openFile();
    // setvbuf() has to come before any other operation on the stream.
    static_cast<void>(std::setvbuf(m_file.get(), nullptr, _IOFBF, kFlushAt));
    try {
      m_deflated.emplace(
          adapter::TemporaryPath::createFile("ostrevane-events", ".deflated", temporaryDirectory));
      m_deflatedFile.reset(std::fopen(m_deflated->path().c_str(), "r+b"));
    } catch (const std::system_error&) {
      // Deflating ahead is optional. Without its file m_deflated stays empty, postPieces() does
      // nothing, and the lines are written as usual.
      m_deflated.reset();
    }
    if (m_deflated && !m_deflatedFile) {
      m_deflated.reset();
    }
  } else {
    // A quarter more than the flush limit, since append() flushes only after the record that
    // crosses it: with 1 MiB as the limit, an overshoot of up to 256 KiB needs no reallocation.
    m_buffer.reserve(kFlushAt + (kFlushAt >> 2));
  }
}

void EventSpool::openFile() {
  m_path.emplace(adapter::TemporaryPath::createFile("ostrevane-events", ".spool", m_directory));
  // Opened without truncating: ext4 writes a truncated file back to disk when it is closed.
  m_file.reset(std::fopen(m_path->path().c_str(), "r+b"));
  if (!m_file) {
    fail("cannot open", m_path->path());
  }
}

EventSpool::~EventSpool() = default;

// Keeps in memory what has to be known without reading the spool back: the counts, the file events
// and the attachment lists. It sees events as they were appended, before a preparation's rewrite.
void EventSpool::record(const data::DataEvent& event) {
  ++m_count;
  if (event.type() != data::DataEventType::buildStage()) {
    ++m_relatable;
  }
  if (event.type() == data::DataEventType::file()) {
    m_fileEvents.push_back(event);
  }
  if (event.attachments() && !event.attachments()->empty()) {
    m_attached.push_back({event.id(), *event.attachments()});
  }
}

void EventSpool::append(const data::DataEvent& event) {
  if (m_preparation) {
    // The prepared kind needs an event of its own to move into the batch, so this copies it. The
    // two overloads call each other, but each only for the kind the other handles, so they cannot
    // loop.
    append(data::DataEvent(event));
    return;
  }
  putRecord(m_buffer, event);
  record(event);
  if (m_buffer.size() >= kFlushAt) {
    flush();
  }
}

void EventSpool::append(data::DataEvent&& event) {
  if (!m_preparation) {
    append(static_cast<const data::DataEvent&>(event));
    return;
  }
  // Has to come before the move, which leaves the event without its contents.
  record(event);
  m_batch.push_back(std::move(event));
  if (m_batch.size() == kBatchEvents) {
    dispatch();
  }
}

// Hands the gathered events to the pool as one batch, and blocks while too much work is pending. A
// partial batch is sent too, which finishLines() needs for the last events.
void EventSpool::dispatch() {
  if (m_batch.empty()) {
    return;
  }
  // The tasks refer to m_preparation rather than copy it, so it has to stay unchanged while any of
  // them runs.
  const Preparation& preparation = *m_preparation;
  auto prepare = [&preparation](std::vector<data::DataEvent> events) {
    EventLines lines;
    for (data::DataEvent& event : events) {
      const bool added = preparation.rewrite ? lines.add(preparation.rewrite(std::move(event)),
                                                         preparation.defaults, preparation.verbose)
                                             : lines.add(std::move(event), preparation.defaults,
                                                         preparation.verbose);
      if (!added) {
        break;
      }
    }
    return lines;
  };
  // sequence orders the writes, while first is the index of the batch's first event: after one
  // full batch the next gets sequence 1 and first 256.
  const std::uint64_t first = m_dispatched;
  const std::uint64_t sequence = m_sequence++;
  m_dispatched += m_batch.size();
  // Held through a shared pointer so that copying the task does not copy the events.
  auto records = std::make_shared<std::vector<data::DataEvent>>();
  records->reserve(kBatchEvents);
  // The swap also leaves m_batch with the reserved storage, ready for the next batch.
  records->swap(m_batch);
  if (!m_pool) {
    m_pool = std::make_unique<util::TaskPool>(batchesInFlight());
  }
  std::unique_lock lock(m_linesMutex);
  // Counted before the task is posted, so that joinAll() cannot see zero while the batch still
  // waits for a thread.
  ++m_inFlight;
  lock.unlock();
  auto task = [this, records, prepare, sequence, first]() mutable {
    std::optional<EventLines> lines;
    std::exception_ptr raised;
    try {
      lines = prepare(std::move(*records));
    } catch (...) {
      raised = std::current_exception();
    }
    records.reset();
    // Called even when prepare() threw: a batch that skipped its turn would leave m_nextWrite
    // behind and every later batch waiting.
    writeInTurn(sequence, first, lines, raised);
  };
  try {
    m_pool->post(task);
  } catch (const std::system_error&) {
    // No thread could be started, so none is busy with an earlier batch: this one is made here.
    task();
  }
  lock.lock();
  // Holds back the thread that appends when it outruns the pool, which bounds the events in
  // memory. Pieces being deflated count as well as batches: with 8 from batchesInFlight(), it
  // waits until fewer than 16 are pending.
  m_linesChanged.wait(lock, [this] { return m_inFlight < 2 * batchesInFlight(); });
}

// Runs on the pool: the batches' lines reach the file in the order the batches were made.
void EventSpool::writeInTurn(std::uint64_t sequence, std::uint64_t first,
                             std::optional<EventLines>& lines, std::exception_ptr raised) {
  std::unique_lock lock(m_linesMutex);
  // If batch 5 is ready before batch 4, it waits here until m_nextWrite reaches 5.
  m_linesChanged.wait(lock, [&] { return m_nextWrite == sequence; });
  if (lines && !raised) {
    // Only this batch's turn writes; the others wait for theirs.
    const std::uint64_t offset = m_written;
    // The file is written without the lock, so other tasks and dispatch() can go on. The turn is
    // not passed until m_nextWrite moves below.
    lock.unlock();
    // Flushed at once: the pieces deflated ahead read the file back.
    const bool wrote = std::fwrite(lines->lines.data(), 1, lines->lines.size(), m_file.get()) ==
                           lines->lines.size() &&
                       std::fflush(m_file.get()) == 0;
    // Saved because taking the lock again may change errno.
    const int error = errno;
    lock.lock();
    if (wrote) {
      // Notes where the batch begins in the file, from which rewindLines() starts counting.
      m_writtenBatches.push_back({first, offset});
      m_written += lines->lines.size();
      if (lines->invalid && !m_invalid) {
        m_invalid = std::move(lines->invalid);
        // A batch that starts at event 256 and gave 10 lines before the failure puts the invalid
        // event at index 266. Since batches come here in order, the first failure found is the
        // earliest one.
        m_invalidIndex = first + lines->count;
      }
      m_collected.insert(m_collected.end(), std::make_move_iterator(lines->collected.begin()),
                         std::make_move_iterator(lines->collected.end()));
      postPieces();
    } else {
      try {
        errno = error;
        fail("cannot write", path());
      } catch (...) {
        raised = std::current_exception();
      }
    }
  }
  // Kept for finishLines(): raising it on the thread that makes the events would end
  // whatever is making them.
  if (raised && !m_raised) {
    m_raised = raised;
  }
  // The turn passes on after a failure too, or later batches and joinAll() would never wake.
  ++m_nextWrite;
  --m_inFlight;
  lock.unlock();
  // Wakes all waiters because they wait for different things: a batch's turn, a piece's turn, room
  // in dispatch(), or an idle pool.
  m_linesChanged.notify_all();
}

// Deflating ahead: every whole piece of the lines written so far goes to the pool, to be
// deflated as the bundle would deflate it; the pieces join the deflated file in order. Called
// with m_linesMutex held.
void EventSpool::postPieces() {
  // With 600 KiB written and nothing deflated yet, this posts the pieces at 0 and 256 KiB; the
  // last 88 KiB wait until more lines fill a piece.
  while (m_deflated && m_written - m_deflateNext >= kPiece) {
    const std::uint64_t start = m_deflateNext;
    const std::uint64_t sequence = m_pieceSequence++;
    m_deflateNext += kPiece;
    ++m_inFlight;
    m_pool->post([this, start, sequence] { deflateInTurn(start, sequence); });
  }
}

// Reads one piece back from the lines file, deflates it in parallel with others, then waits for
// its turn to append the result.
void EventSpool::deflateInTurn(std::uint64_t start, std::uint64_t sequence) {
  std::string compressed;
  std::uint32_t crc = 0;
  bool deflated = false;
  try {
    // The window before the piece is read along with it; the min keeps the first piece, at 0, from
    // reaching below the file's start.
    const std::uint64_t from = start - std::min<std::uint64_t>(start, kWindow);
    std::string bytes(static_cast<std::size_t>(start + kPiece - from), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      // pread() leaves the file position alone, so a batch can append to the same file meanwhile.
      const ssize_t got = ::pread(::fileno(m_file.get()), bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(from + done));
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    if (done == bytes.size()) {
      const std::string_view all(bytes);
      const std::string_view piece = all.substr(static_cast<std::size_t>(start - from));
      // Covers the piece only. The window belongs to the piece before and would otherwise be
      // counted twice.
      crc = static_cast<std::uint32_t>(crc32_z(
          crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
      deflated = data::deflatePiece(all.substr(0, static_cast<std::size_t>(start - from)), piece,
                                    compressed);
    }
  } catch (const std::bad_alloc&) {
    deflated = false;
  }
  std::unique_lock lock(m_linesMutex);
  m_linesChanged.wait(lock, [&] { return m_nextPiece == sequence; });
  // Once one piece has failed, later ones are not written either, since the deflated data would
  // have a gap. They still take their turns.
  if (m_deflated && !m_deflatedBroken) {
    if (deflated && std::fwrite(compressed.data(), 1, compressed.size(), m_deflatedFile.get()) ==
                        compressed.size()) {
      const Piece previous = m_pieces.empty() ? Piece{} : m_pieces.back();
      // Each entry describes everything up to its end, not just its own piece: the second has a
      // rawEnd of 512 KiB, the compressed size of both pieces, and a checksum joined from the two
      // without reading the bytes again. rewindPieces() can therefore drop entries from the back
      // and go on from the last one left.
      m_pieces.push_back({start + kPiece, previous.compressedEnd + compressed.size(),
                          static_cast<std::uint32_t>(
                              crc32_combine(previous.crc, crc, static_cast<z_off_t>(kPiece)))});
    } else {
      // The bundle deflates these lines itself then.
      m_deflatedBroken = true;
    }
  }
  ++m_nextPiece;
  --m_inFlight;
  lock.unlock();
  m_linesChanged.notify_all();
}

// Describes the whole pieces only: for 600 KiB of lines rawEnd is 512 KiB, and the rest is left to
// be deflated by the caller. It reads the shared state without the lock, so no task may be
// running; call it after finishLines().
std::optional<data::DeflatedPrefix> EventSpool::deflatedPrefix() {
  if (!m_deflated || m_deflatedBroken || m_pieces.empty() ||
      std::fflush(m_deflatedFile.get()) != 0) {
    return std::nullopt;
  }
  return data::DeflatedPrefix{m_deflated->path(), m_pieces.back().rawEnd, m_pieces.back().crc};
}

// Drops the deflated pieces that hold bytes from `offset` on.
void EventSpool::rewindPieces(std::uint64_t offset) {
  if (!m_deflated) {
    return;
  }
  // For an offset of 300 KiB, the piece ending at 512 KiB goes and the one ending at 256 KiB
  // stays, so deflating resumes at 256 KiB.
  while (!m_pieces.empty() && m_pieces.back().rawEnd > offset) {
    m_pieces.pop_back();
  }
  const Piece kept = m_pieces.empty() ? Piece{} : m_pieces.back();
  // The order matters: bytes still buffered would otherwise be written after the cut, and without
  // the seek the next write would land beyond the new end. A failure here only gives up deflating
  // ahead.
  if (std::fflush(m_deflatedFile.get()) != 0 ||
      ::ftruncate(::fileno(m_deflatedFile.get()), static_cast<off_t>(kept.compressedEnd)) != 0 ||
      std::fseek(m_deflatedFile.get(), 0, SEEK_END) != 0) {
    m_deflatedBroken = true;
  }
  m_deflateNext = kept.rawEnd;
}

// Waits for batches and pieces alike. A batch counts the pieces it posts before it takes itself
// off, so zero means that no follow-up work is left.
void EventSpool::joinAll() {
  std::unique_lock lock(m_linesMutex);
  m_linesChanged.wait(lock, [this] { return m_inFlight == 0; });
}

// Drops the lines of the events from index `count` on. Every line ends with CR LF and a JSON
// line holds no raw line end, so counting them from the start of the batch that holds the
// event finds where its line begins.
void EventSpool::rewindLines(std::uint64_t count) {
  // Here the dropped events have not left m_batch: with 512 dispatched and 40 gathered, a count of
  // 530 keeps the first 18.
  if (count >= m_dispatched) {
    m_batch.erase(m_batch.begin() + static_cast<std::ptrdiff_t>(count - m_dispatched),
                  m_batch.end());
    return;
  }
  m_batch.clear();
  // With the pool idle, nothing else touches the file or the shared fields, so the rest runs
  // without the lock.
  joinAll();
  if (std::fflush(m_file.get()) != 0) {
    fail("cannot write", path());
  }
  std::uint64_t offset = 0;
  // Finds the first batch that starts after count; the one before it holds the event. With batches
  // at 0, 256 and 512, a count of 300 picks the one at 256 and skips 44 lines.
  auto batch = std::upper_bound(
      m_writtenBatches.begin(), m_writtenBatches.end(), count,
      [](std::uint64_t index, const Written& written) { return index < written.first; });
  if (batch != m_writtenBatches.begin()) {
    --batch;
    offset = batch->offset;
    std::uint64_t lines = count - batch->first;
    std::vector<char> buffer(std::size_t{64} << 10);
    // Kept across reads, because a CR can be the last byte of one buffer and its LF the first of
    // the next.
    bool carriageReturn = false;
    while (lines > 0 && offset < m_written) {
      const ssize_t got =
          ::pread(::fileno(m_file.get()), buffer.data(), buffer.size(), static_cast<off_t>(offset));
      if (got <= 0) {
        if (got < 0 && errno == EINTR) {
          continue;
        }
        fail("cannot read", path());
      }
      std::size_t i = 0;
      for (; i < static_cast<std::size_t>(got) && lines > 0; ++i) {
        if (carriageReturn && buffer[i] == '\n') {
          --lines;
        }
        carriageReturn = buffer[i] == '\r';
      }
      // The inner loop ends just past the last LF it counted, so offset becomes the first byte of
      // the first dropped line.
      offset += i;
    }
  }
  // lower_bound here, so that a batch starting exactly at count is dropped too.
  m_writtenBatches.erase(std::lower_bound(m_writtenBatches.begin(), m_writtenBatches.end(), count,
                                          [](const Written& written, std::uint64_t index) {
                                            return written.first < index;
                                          }),
                         m_writtenBatches.end());
  if (::ftruncate(::fileno(m_file.get()), static_cast<off_t>(offset)) != 0 ||
      std::fseek(m_file.get(), 0, SEEK_END) != 0) {
    fail("cannot rewind", path());
  }
  m_written = offset;
  rewindPieces(offset);
  // Event indexes continue from count, while m_sequence is left alone: the turns already taken are
  // not given out again.
  m_dispatched = count;
  // The failure is forgotten only if its event is among those dropped; an earlier invalid event
  // still counts.
  if (m_invalid && m_invalidIndex >= count) {
    m_invalid.reset();
  }
  if (m_collected.size() > count) {
    m_collected.resize(static_cast<std::size_t>(count));
  }
}

// Sends the last partial batch, waits for the pool, and only then raises the first exception a
// batch kept. Until this returns, the file may lack lines.
const std::filesystem::path& EventSpool::finishLines() {
  dispatch();
  joinAll();
  if (std::fflush(m_file.get()) != 0) {
    fail("cannot write", path());
  }
  if (m_raised) {
    std::rethrow_exception(m_raised);
  }
  return path();
}

const std::filesystem::path& EventSpool::path() const {
  // Static because a reference is returned; it stands in while no file has been opened.
  static const std::filesystem::path none;
  return m_path ? m_path->path() : none;
}

// Moves the buffered records to the stream. They may stay in the stream's own buffer, so a reader
// of the file needs an fflush() as well.
void EventSpool::flush() {
  if (m_buffer.empty()) {
    return;
  }
  if (!m_file) {
    openFile();
  }
  if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file.get()) != m_buffer.size()) {
    fail("cannot write", path());
  }
  m_written += m_buffer.size();
  m_buffer.clear();
}

EventSpool::Mark EventSpool::mark() const {
  // The prepared kind's pool moves m_written on; its rewind goes by the count alone.
  return {m_count, m_preparation ? 0 : m_written + m_buffer.size(), m_fileEvents.size(),
          m_attached.size(), m_relatable};
}

// Returns to an earlier mark() of this spool. The mark must not lie ahead of the present state,
// since the lists below are cut at the sizes it holds.
void EventSpool::rewind(const Mark& mark) {
  if (m_preparation) {
    rewindLines(mark.count);
  } else if (mark.bytes >= m_written) {
    // The mark lies within the buffer: with 5000 bytes written, a mark at 5100 keeps the first 100
    // buffered bytes. A mark at 4000 takes the branch below, which cuts the file.
    m_buffer.resize(static_cast<std::size_t>(mark.bytes - m_written));
  } else {
    m_buffer.clear();
    if (std::fflush(m_file.get()) != 0 ||
        ::ftruncate(::fileno(m_file.get()), static_cast<off_t>(mark.bytes)) != 0 ||
        std::fseek(m_file.get(), 0, SEEK_END) != 0) {
      fail("cannot rewind", path());
    }
    m_written = mark.bytes;
  }
  m_count = mark.count;
  m_relatable = mark.relatable;
  m_fileEvents.erase(m_fileEvents.begin() + static_cast<std::ptrdiff_t>(mark.fileEvents),
                     m_fileEvents.end());
  m_attached.erase(m_attached.begin() + static_cast<std::ptrdiff_t>(mark.attached),
                   m_attached.end());
}

data::DataEvent EventSpool::decode(std::string_view record) { return readRecord(record); }

void EventSpool::forEach(const std::function<bool(data::DataEvent&&)>& visit) {
  forEachRecord([&visit](std::string&& record) { return visit(readRecord(record)); });
}

// For a spool without a preparation: the other kind's file holds JSON lines, not records with a
// length in front. A visit that returns false ends the walk.
void EventSpool::forEachRecord(const std::function<bool(std::string&&)>& visit) {
  if (!m_file) {
    // Every record is still in the buffer.
    std::string_view rest(m_buffer.data(), m_buffer.size());
    for (std::uint64_t i = 0; i < m_count; ++i) {
      std::uint64_t length = 0;
      std::memcpy(&length, rest.data(), sizeof length);
      rest.remove_prefix(sizeof length);
      std::string record(rest.substr(0, static_cast<std::size_t>(length)));
      rest.remove_prefix(static_cast<std::size_t>(length));
      if (!visit(std::move(record))) {
        return;
      }
    }
    return;
  }
  // Two buffers have to be emptied before the file is complete: m_buffer into the stream, then the
  // stream into the file.
  flush();
  if (std::fflush(m_file.get()) != 0) {
    fail("cannot write", path());
  }
  // A second handle, so that reading does not move the position at which later records are
  // appended.
  std::unique_ptr<std::FILE, Closer> in(std::fopen(path().c_str(), "rb"));
  if (!in) {
    fail("cannot open", path());
  }
  static_cast<void>(std::setvbuf(in.get(), nullptr, _IOFBF, kFlushAt));
  std::string record;
  for (std::uint64_t i = 0; i < m_count; ++i) {
    std::uint64_t length = 0;
    if (std::fread(&length, sizeof length, 1, in.get()) != 1) {
      fail("cannot read", path());
    }
    // The visitor may have moved the string's contents away; resize() gives it the right length
    // whatever was left.
    record.resize(static_cast<std::size_t>(length));
    if (length > 0 && std::fread(record.data(), 1, record.size(), in.get()) != record.size()) {
      fail("cannot read", path());
    }
    if (!visit(std::move(record))) {
      return;
    }
  }
}

}  // namespace ostrevane::cli::upload
