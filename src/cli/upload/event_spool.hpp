#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/temporary_path.hpp"
#include "cli/upload/event_lines.hpp"
#include "data/bundle/parallel_deflater.hpp"
#include "data/data_event.hpp"
#include "data/data_event_attachment.hpp"
#include "data/data_event_id.hpp"
#include "util/task_pool.hpp"

namespace ostrevane::cli::upload {

// The events of one upload kept on disk in arrival order, so that a large build never holds
// all of them as objects: each event is appended as a compact record to a temporary file
// (removed with the spool) and read back, one at a time, when the bundle is written. What the
// bundle needs before that pass stays in memory: the file events, and the attachment lists of
// the events that carry attachments.
//
// A spool made with a Preparation keeps the events' finished lines instead: when the rewrite
// and the default attributes are known before the events arrive, each batch of events is
// rewritten, merged, validated and written as JSON on another core while later events are
// still being made, and the file becomes the bundle's events member as it stands.
class EventSpool {
 public:
  struct Preparation {
    // Applied to every event first, when given.
    std::function<data::DataEvent(data::DataEvent&&)> rewrite;
    data::AttributeMap defaults;
    bool verbose = false;
  };

  // Where the spool stands; rewind() returns to it.
  struct Mark {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::size_t fileEvents = 0;
    std::size_t attached = 0;
    std::uint64_t relatable = 0;
  };

  struct Attached {
    data::DataEventId id;
    std::vector<data::DataEventAttachment> attachments;
  };

  // The spool's file goes into `temporaryDirectory`: at once for the prepared kind (throws
  // std::system_error when it cannot be made), and for the other once its records outgrow a
  // buffer in memory (append() then throws it), so that a few events never touch the disk.
  explicit EventSpool(const std::filesystem::path& temporaryDirectory,
                      std::optional<Preparation> preparation = std::nullopt);
  ~EventSpool();
  EventSpool(const EventSpool&) = delete;
  EventSpool& operator=(const EventSpool&) = delete;

  // Throws std::system_error when the record cannot be written.
  void append(const data::DataEvent& event);
  void append(data::DataEvent&& event);

  Mark mark() const;
  // Drops every event appended after `mark` was taken.
  void rewind(const Mark& mark);

  std::uint64_t size() const { return m_count; }
  // Whether some event is not a build stage.
  bool hasNonBuildStage() const { return m_relatable > 0; }
  // The file events, in order.
  const std::vector<data::DataEvent>& fileEvents() const { return m_fileEvents; }
  // The events with a non-empty attachment list, in order: their ids and lists.
  const std::vector<Attached>& attached() const { return m_attached; }

  // Hands the events to `visit` in order while it returns true. Throws std::system_error on a
  // read error.
  void forEach(const std::function<bool(data::DataEvent&&)>& visit);

  // The same with the records undecoded, for decoding elsewhere (on another thread) by decode().
  void forEachRecord(const std::function<bool(std::string&&)>& visit);
  static data::DataEvent decode(std::string_view record);

  // Whether the spool was made with a Preparation; the calls below are for that kind only.
  bool prepared() const { return m_preparation.has_value(); }
  const Preparation& preparation() const { return *m_preparation; }
  // Ends the appending: every line is in the file, which holds the spooled events' lines in
  // order. Rethrows what a preparing thread raised.
  const std::filesystem::path& finishLines();
  // After finishLines(): the first invalid event's failure, if any.
  const std::optional<core::OstrevaneFailure>& invalid() const { return m_invalid; }
  // After finishLines(): the start of the lines deflated ahead, if any (valid while the file
  // keeps those bytes; lines may follow them).
  std::optional<data::DeflatedPrefix> deflatedPrefix();
  // After finishLines(): the verbose lines of the events, in order.
  const std::vector<std::string>& collected() const { return m_collected; }

 private:
  struct Closer {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
  };
  void openFile();
  const std::filesystem::path& path() const;
  void flush();
  void record(const data::DataEvent& event);
  void dispatch();
  void writeInTurn(std::uint64_t sequence, std::uint64_t first, std::optional<EventLines>& lines,
                   std::exception_ptr raised);
  void joinAll();
  void postPieces();
  void deflateInTurn(std::uint64_t start, std::uint64_t sequence);
  void rewindPieces(std::uint64_t offset);
  void rewindLines(std::uint64_t count);

  std::filesystem::path m_directory;
  std::optional<adapter::TemporaryPath> m_path;
  std::unique_ptr<std::FILE, Closer> m_file;
  std::vector<char> m_buffer;
  std::uint64_t m_written = 0;
  std::uint64_t m_count = 0;
  std::uint64_t m_relatable = 0;
  std::vector<data::DataEvent> m_fileEvents;
  std::vector<Attached> m_attached;

  // The prepared kind: the batch being filled, the batches being prepared on the pool, the
  // index and file offset at which each written batch begins, and what the written ones gave.
  // The pool writes each batch's lines in turn; m_linesMutex guards what it writes.
  struct Written {
    std::uint64_t first = 0;
    std::uint64_t offset = 0;
  };
  std::optional<Preparation> m_preparation;
  std::vector<data::DataEvent> m_batch;
  std::uint64_t m_dispatched = 0;
  std::uint64_t m_sequence = 0;
  std::mutex m_linesMutex;
  std::condition_variable m_linesChanged;
  std::uint64_t m_nextWrite = 0;
  std::uint64_t m_inFlight = 0;
  std::vector<Written> m_writtenBatches;
  std::optional<core::OstrevaneFailure> m_invalid;
  std::uint64_t m_invalidIndex = 0;
  std::vector<std::string> m_collected;
  std::exception_ptr m_raised;
  // Deflating ahead: the deflated file, the next piece to hand out, each written piece's end
  // (in the lines and in the deflated file) and the CRC of the lines up to it.
  struct Piece {
    std::uint64_t rawEnd = 0;
    std::uint64_t compressedEnd = 0;
    std::uint32_t crc = 0;
  };
  std::optional<adapter::TemporaryPath> m_deflated;
  std::unique_ptr<std::FILE, Closer> m_deflatedFile;
  std::uint64_t m_deflateNext = 0;
  std::uint64_t m_pieceSequence = 0;
  std::uint64_t m_nextPiece = 0;
  std::vector<Piece> m_pieces;
  bool m_deflatedBroken = false;
  // Last, so that its threads stop before anything they use goes.
  std::unique_ptr<util::TaskPool> m_pool;
};

}  // namespace ostrevane::cli::upload
