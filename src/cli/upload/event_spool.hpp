#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/temporary_path.hpp"
#include "data/data_event.hpp"
#include "data/data_event_attachment.hpp"
#include "data/data_event_id.hpp"

namespace ostrevane::cli::upload {

// The events of one upload kept on disk in arrival order, so that a large build never holds
// all of them as objects: each event is appended as a compact record to a temporary file
// (removed with the spool) and read back, one at a time, when the bundle is written. What the
// bundle needs before that pass stays in memory: the file events, and the attachment lists of
// the events that carry attachments.
class EventSpool {
 public:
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

  // Creates the spool file in `temporaryDirectory`. Throws std::system_error when it cannot.
  explicit EventSpool(const std::filesystem::path& temporaryDirectory);
  ~EventSpool();
  EventSpool(const EventSpool&) = delete;
  EventSpool& operator=(const EventSpool&) = delete;

  // Throws std::system_error when the record cannot be written.
  void append(const data::DataEvent& event);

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

 private:
  struct Closer {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
  };
  void flush();

  adapter::TemporaryPath m_path;
  std::unique_ptr<std::FILE, Closer> m_file;
  std::vector<char> m_buffer;
  std::uint64_t m_written = 0;
  std::uint64_t m_count = 0;
  std::uint64_t m_relatable = 0;
  std::vector<data::DataEvent> m_fileEvents;
  std::vector<Attached> m_attached;
};

}  // namespace ostrevane::cli::upload
