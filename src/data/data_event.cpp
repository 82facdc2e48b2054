/*
 * Builds events, derives changed ones from them, hashes them, writes them as compact JSON and
 * reads them back from a file with one JSON object per line. Changes go through copy(), which
 * makes a new event from the given changes and the members left alone; the with() overloads first
 * work out a merged attribute map and then hand it to copy(). appendCompactJson() and
 * readDataEvents() are the two directions of the text form, the first for a single event, the
 * second for a whole file.
 */
#include "data/data_event.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "adapter/regular_file.hpp"
#include "text/control_characters.hpp"
#include "text/utf8.hpp"
#include "util/json_codec.hpp"
#include "util/json_text.hpp"

namespace ostrevane::data {

DataEvent::DataEvent(DataEventType type, DataEventId id, std::int64_t timestamp,
                     DataEventStatus status, Attachments attachments, AttributeMap attributes)
    : m_type(std::move(type)),
      m_id(std::move(id)),
      m_timestamp(timestamp),
      m_status(status),
      m_attachments(std::move(attachments)),
      m_attributes(std::move(attributes)) {}

DataEvent::DataEvent(DataEventType type, DataEventId id, std::int64_t timestamp)
    : DataEvent(std::move(type), std::move(id), timestamp, DataEventStatus::successful,
                std::nullopt, AttributeMap{}) {}

// A change that is set wins, otherwise the member is moved out, so this event must not be read
// afterwards. Attachments are themselves optional: a change left unset keeps them, while a change
// set to an empty optional removes them.
DataEvent DataEvent::copy(Changes changes) && {
  return DataEvent(changes.type ? std::move(*changes.type) : std::move(m_type),
                   changes.id ? std::move(*changes.id) : std::move(m_id),
                   changes.timestamp.value_or(m_timestamp), changes.status.value_or(m_status),
                   changes.attachments ? std::move(*changes.attachments) : std::move(m_attachments),
                   changes.attributes ? std::move(*changes.attributes) : std::move(m_attributes));
}

DataEvent DataEvent::copy(Changes changes) const& {
  return DataEvent(changes.type ? std::move(*changes.type) : m_type,
                   changes.id ? std::move(*changes.id) : m_id,
                   changes.timestamp.value_or(m_timestamp), changes.status.value_or(m_status),
                   changes.attachments ? std::move(*changes.attachments) : m_attachments,
                   changes.attributes ? std::move(*changes.attributes) : m_attributes);
}

std::size_t hashValue(const DataEventAttachment& attachment) {
  std::hash<std::string> hash;
  std::size_t h = hash(attachment.name);
  h = h * 31 + hash(attachment.path);
  return h * 31 + hash(attachment.contentType);
}

// Equal events must give equal hashes, so a member that joins the comparison or leaves it needs
// the same care here.
std::size_t hashValue(const DataEvent& event) {
  std::size_t h = port::ValueHash{}(event.type());
  h = h * 31 + port::ValueHash{}(event.id());
  h = h * 31 + std::hash<std::int64_t>{}(event.timestamp());
  h = h * 31 + static_cast<std::size_t>(event.status());
  // Keeps a missing list apart from an empty one: missing adds 0, empty adds 1, and a single
  // attachment with hash a adds 31 + a.
  std::size_t attachments = 0;
  if (event.attachments()) {
    attachments = 1;
    for (const auto& attachment : *event.attachments()) {
      attachments = attachments * 31 + hashValue(attachment);
    }
  }
  h = h * 31 + attachments;
  return h * 31 + attributes::hashValue(event.attributes());
}

DataEvent with(const DataEvent& event, const AttributeMap& map) {
  return event.copy({.attributes = attributes::mergeAttributes(event.attributes(), map)});
}

DataEvent with(DataEvent&& event, const AttributeMap& map) {
  // Takes the attributes out of the event before copy() runs; copy() does not read the emptied
  // member because the attribute change is set.
  AttributeMap merged = attributes::mergeAttributes(std::move(event.m_attributes), map);
  return std::move(event).copy({.attributes = std::move(merged)});
}

DataEvent with(DataEvent&& event,
               const std::vector<const attributes::DataEventAttributes*>& groups) {
  // Folds the groups into one map in list order, so the event itself is merged and rebuilt only
  // once. Each pointer is dereferenced unchecked and must not be null.
  AttributeMap folded;
  for (const auto* group : groups) {
    folded = attributes::mergeAttributes(std::move(folded), group->toAttributeMap());
  }
  return with(std::move(event), folded);
}

DataEvent with(const DataEvent& event,
               std::initializer_list<const attributes::DataEventAttributes*> groups) {
  return with(event, std::vector<const attributes::DataEventAttributes*>(groups));
}

DataEvent with(const DataEvent& event,
               const std::vector<const attributes::DataEventAttributes*>& groups) {
  AttributeMap folded;
  for (const auto* group : groups) {
    folded = attributes::mergeAttributes(std::move(folded), group->toAttributeMap());
  }
  return with(event, folded);
}

// Runs the injections as a chain: the first gets the event's own attributes, each later one what
// its predecessor returned. The final map is merged into the event's attributes and does not
// simply replace them.
DataEvent with(const DataEvent& event, const std::vector<AttributeInjection>& injections) {
  AttributeMap injected = event.attributes();
  for (const auto& injection : injections) {
    injected = injection(std::move(injected));
  }
  return with(event, injected);
}

void appendCompactJson(std::string& out, const DataEvent& event) {
  // Member for member as the record's adapter writes them; only "attachments" can be null,
  // and a null member is left out.
  out += "{\"type\":";
  util::appendJsonString(out, DataEventType::show(event.type()));
  out += ",\"id\":";
  util::appendJsonString(out, DataEventId::show(event.id()));
  out += ",\"timestamp\":";
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion always
  // fits and its error code needs no check.
  std::array<char, 24> number{};
  const auto written =
      std::to_chars(number.data(), number.data() + number.size(), event.timestamp());
  out.append(number.data(), written.ptr);
  out += ",\"status\":";
  // Values and names are parallel lists: the name at an index belongs to the value at the same
  // index.
  const auto& statuses = util::JsonEnumAdapter<DataEventStatus>::table();
  bool named = false;
  for (std::size_t i = 0; i < statuses.values.size(); ++i) {
    if (statuses.values[i] == event.status()) {
      util::appendJsonString(out, statuses.names[i]);
      named = true;
      break;
    }
  }
  if (!named) {
    // By now the type, id and timestamp are already in `out`, so a caller that catches this is
    // left with an unfinished object there.
    throw std::logic_error("JSON: a constant without a declared name");
  }
  if (event.attachments()) {
    out += ",\"attachments\":[";
    bool first = true;
    for (const DataEventAttachment& attachment : *event.attachments()) {
      out += first ? "{\"name\":" : ",{\"name\":";
      first = false;
      util::appendJsonString(out, attachment.name);
      out += ",\"path\":";
      util::appendJsonString(out, attachment.path);
      out += ",\"contentType\":";
      util::appendJsonString(out, attachment.contentType);
      out += '}';
    }
    out += ']';
  }
  out += ",\"attributes\":{";
  bool first = true;
  for (const attributes::AttributeEntry& entry : event.attributes()) {
    if (!first) {
      out += ',';
    }
    first = false;
    util::appendJsonString(out, entry.key);
    out += ':';
    util::appendJsonString(out, entry.value);
  }
  // Closes the attributes and then the event. No line end is added; a caller writing one event per
  // line has to add it.
  out += "}}";
}

std::vector<DataEvent> filterEvents(const std::vector<DataEvent>& events,
                                    const DataEventType& type) {
  std::vector<DataEvent> out;
  for (const auto& event : events) {
    if (event.type() == type) {
      out.push_back(event);
    }
  }
  return out;
}

std::vector<DataEvent> readDataEvents(const std::filesystem::path& file, std::size_t* failedLine,
                                      std::uint64_t sizelessLimit) {
  std::size_t unused = 0;
  // Lets the code below write the line number without asking each time whether the caller wanted
  // it.
  std::size_t& failed = failedLine != nullptr ? *failedLine : unused;
  failed = 0;
  const auto cannotRead = [&file](const std::error_code& error) {
    return std::runtime_error("Cannot read event file " +
                              text::escapeControlCharacters(file.string()) + ": " +
                              error.message());
  };
  std::error_code error;
  // Never waits: a FIFO found in a file's place fails as a file that cannot be opened. Bounded,
  // so that what is put in a found file's place (a link to /proc/self/pagemap) cannot take
  // memory without end.
  adapter::RegularFile in =
      adapter::RegularFile::open(file, error, adapter::ReadBound{sizelessLimit});
  if (error) {
    throw cannotRead(error);
  }
  std::vector<DataEvent> events;
  // Lines are decoded one at a time: a line end is ASCII, so no malformed UTF-8 sequence
  // can span two lines and the result equals decoding the whole file first.
  std::size_t lineNumber = 0;
  auto decode = [&](const std::string& line) {
    // Set before decoding and cleared after it, so only a line that throws leaves its number
    // behind, counted from 1: a bad third line leaves 3. Failures to open or read the file leave
    // 0.
    failed = ++lineNumber;
    events.push_back(util::CoreJson.asA<DataEvent>(text::toValidUtf8(line)));
    failed = 0;
  };
  std::string line;
  std::array<char, std::size_t{64} << 10> buffer;
  // A CR ends a line; an LF right after it, in this read or the next, belongs to it.
  bool afterCr = false;
  for (;;) {
    const std::size_t count = in.read(buffer.data(), buffer.size(), error);
    if (error) {
      throw cannotRead(error);
    }
    if (count == 0) {
      break;
    }
    std::size_t start = 0;
    // When one read ends in "a\r" and the next starts with "\nb", the LF is skipped here;
    // otherwise it would count as an extra, empty line.
    if (afterCr && buffer[0] == '\n') {
      start = 1;
    }
    afterCr = false;
    for (std::size_t at = start; at < count; ++at) {
      const char c = buffer[at];
      if (c != '\n' && c != '\r') {
        continue;
      }
      line.append(buffer.data() + start, at - start);
      decode(line);
      line.clear();
      if (c == '\r') {
        // Must be tested before looking at the next byte: past `count` the buffer holds nothing
        // from this read.
        if (at + 1 == count) {
          afterCr = true;
        } else if (buffer[at + 1] == '\n') {
          ++at;
        }
      }
      start = at + 1;
    }
    // Keeps the unfinished tail for the next read, so a line may be longer than the buffer. With
    // "ab\r\ncd", "ab" is decoded above and "cd" waits here.
    line.append(buffer.data() + start, count - start);
  }
  if (in.cut()) {
    // The last line may be cut short: it is not decoded.
    throw std::runtime_error(
        "Cannot read event file " + text::escapeControlCharacters(file.string()) + ": more than " +
        std::to_string(sizelessLimit) + " bytes (limit for a file that reports no size)");
  }
  // A last line without a line end still counts. After a final line end nothing is left over, so
  // no empty line is decoded.
  if (!line.empty()) {
    decode(line);
  }
  return events;
}

}  // namespace ostrevane::data
