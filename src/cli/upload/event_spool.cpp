#include "cli/upload/event_spool.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "data/data_event_status.hpp"
#include "data/data_event_type.hpp"

namespace ostrevane::cli::upload {
namespace {

constexpr std::size_t kFlushAt = std::size_t{1} << 20;

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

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
  explicit RecordReader(std::string_view bytes) : m_bytes(bytes) {}

  std::uint64_t number() {
    std::uint64_t value = 0;
    std::memcpy(&value, take(sizeof value).data(), sizeof value);
    return value;
  }
  std::string text() { return std::string(take(static_cast<std::size_t>(number()))); }
  std::string_view take(std::size_t size) {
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

void putRecord(std::vector<char>& out, const data::DataEvent& event) {
  const std::size_t start = out.size();
  putNumber(out, 0);  // the record's length, set below
  putText(out, event.type().value());
  const port::Uuid::Bytes& id = event.id().value().bytes();
  out.insert(out.end(), id.begin(), id.end());
  putNumber(out, static_cast<std::uint64_t>(event.timestamp()));
  putNumber(out, static_cast<std::uint64_t>(event.status()));
  if (event.attachments()) {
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
  const std::uint64_t length = out.size() - start - sizeof(std::uint64_t);
  std::memcpy(out.data() + start, &length, sizeof length);
}

data::DataEvent readRecord(std::string_view bytes) {
  RecordReader in(bytes);
  data::DataEventType type = data::DataEventType::factory().of(in.text());
  port::Uuid::Bytes id{};
  std::memcpy(id.data(), in.take(id.size()).data(), id.size());
  const auto timestamp = static_cast<std::int64_t>(in.number());
  const auto status = static_cast<data::DataEventStatus>(in.number());
  data::DataEvent::Attachments attachments;
  if (const std::uint64_t present = in.number(); present > 0) {
    attachments.emplace();
    attachments->reserve(static_cast<std::size_t>(present - 1));
    for (std::uint64_t i = 1; i < present; ++i) {
      std::string name = in.text();
      std::string path = in.text();
      attachments->push_back({std::move(name), std::move(path), in.text()});
    }
  }
  data::AttributeMap attributes;
  for (std::uint64_t i = 0, n = in.number(); i < n; ++i) {
    std::string key = in.text();
    attributes.put(std::move(key), in.text());
  }
  return data::DataEvent(std::move(type), data::DataEventId::factory().of(port::Uuid(id)),
                         timestamp, status, std::move(attachments), std::move(attributes));
}

}  // namespace

EventSpool::EventSpool(const std::filesystem::path& temporaryDirectory)
    : m_path(adapter::TemporaryPath::createFile("ostrevane-events", ".spool", temporaryDirectory)),
      m_file(std::fopen(m_path.path().c_str(), "w+b")) {
  if (!m_file) {
    fail("cannot open", m_path.path());
  }
  m_buffer.reserve(kFlushAt + (kFlushAt >> 2));
}

EventSpool::~EventSpool() = default;

void EventSpool::append(const data::DataEvent& event) {
  putRecord(m_buffer, event);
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
  if (m_buffer.size() >= kFlushAt) {
    flush();
  }
}

void EventSpool::flush() {
  if (!m_buffer.empty() &&
      std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file.get()) != m_buffer.size()) {
    fail("cannot write", m_path.path());
  }
  m_written += m_buffer.size();
  m_buffer.clear();
}

EventSpool::Mark EventSpool::mark() const {
  return {m_count, m_written + m_buffer.size(), m_fileEvents.size(), m_attached.size(),
          m_relatable};
}

void EventSpool::rewind(const Mark& mark) {
  if (mark.bytes >= m_written) {
    m_buffer.resize(static_cast<std::size_t>(mark.bytes - m_written));
  } else {
    m_buffer.clear();
    if (std::fflush(m_file.get()) != 0 ||
        ::ftruncate(::fileno(m_file.get()), static_cast<off_t>(mark.bytes)) != 0 ||
        std::fseek(m_file.get(), 0, SEEK_END) != 0) {
      fail("cannot rewind", m_path.path());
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

void EventSpool::forEachRecord(const std::function<bool(std::string&&)>& visit) {
  flush();
  if (std::fflush(m_file.get()) != 0) {
    fail("cannot write", m_path.path());
  }
  std::unique_ptr<std::FILE, Closer> in(std::fopen(m_path.path().c_str(), "rb"));
  if (!in) {
    fail("cannot open", m_path.path());
  }
  static_cast<void>(std::setvbuf(in.get(), nullptr, _IOFBF, kFlushAt));
  std::string record;
  for (std::uint64_t i = 0; i < m_count; ++i) {
    std::uint64_t length = 0;
    if (std::fread(&length, sizeof length, 1, in.get()) != 1) {
      fail("cannot read", m_path.path());
    }
    record.resize(static_cast<std::size_t>(length));
    if (length > 0 && std::fread(record.data(), 1, record.size(), in.get()) != record.size()) {
      fail("cannot read", m_path.path());
    }
    if (!visit(std::move(record))) {
      return;
    }
  }
}

}  // namespace ostrevane::cli::upload
