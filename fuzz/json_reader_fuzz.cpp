// Feeds arbitrary bytes to the JSON reader, the generic value adapter, a record, an
// enumeration and a label-chosen family. Any failure must be a JsonException (or the
// invalid-argument error of a value type); text written from a value read must read back
// to the same text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "port/org_id.hpp"
#include "text/error_kinds.hpp"
#include "util/json_codec.hpp"

namespace fuzzing {

using ostrevane::util::ignored;
using ostrevane::util::member;

enum class Status { running, successful, failed };

constexpr auto jsonConstants(Status) {
  using enum Status;
  return ostrevane::util::constants<Status>(
      {{running, "running"}, {successful, "successful"}, {failed, "failed"}});
}

struct Attachment {
  std::string name;
  std::optional<std::int32_t> size;
  static constexpr auto jsonMembers() {
    return std::tuple{member("name", &Attachment::name), member("size", &Attachment::size)};
  }
};

// Mixes many kinds of value in one record: a checked id, numbers, an enumeration, nested records,
// a map, an instant, a URI and a free-form object. An input can thus reach many adapters at once.
struct Event {
  ostrevane::port::OrgId org;
  std::int64_t timestamp;
  Status status;
  std::optional<std::vector<Attachment>> attachments;
  std::map<std::string, std::string> attributes;
  std::optional<double> ratio;
  std::optional<bool> flag;
  std::optional<ostrevane::util::Instant> at;
  std::optional<ostrevane::port::Uri> uri;
  std::optional<ostrevane::util::JsonObject> extra;
  static constexpr auto jsonMembers() {
    // The key by which jsonFamily chooses the record; there is no field to hold it, so it is
    // listed as ignored.
    return std::tuple{ignored("type"),
                      member("org", &Event::org),
                      member("timestamp", &Event::timestamp),
                      member("status", &Event::status, Status::successful),
                      member("attachments", &Event::attachments),
                      member("attributes", &Event::attributes,
                             [] { return std::map<std::string, std::string>{}; }),
                      member("ratio", &Event::ratio),
                      member("flag", &Event::flag),
                      member("at", &Event::at),
                      member("uri", &Event::uri),
                      member("extra", &Event::extra)};
  }
};

struct Other {
  std::vector<Status> states;
  static constexpr auto jsonMembers() {
    return std::tuple{ignored("type"), member("states", &Other::states)};
  }
};

using Family = std::variant<Event, Other>;

// The value of "type" picks the alternative: {"type":"other","states":["failed"]} reads as Other
// with one state.
constexpr auto jsonFamily(ostrevane::util::JsonTag<Family>) {
  return ostrevane::util::family("type", ostrevane::util::label<Event>("event"),
                                 ostrevane::util::label<Other>("other"));
}

}  // namespace fuzzing

namespace {

using namespace ostrevane::util;

// A trap ends the process, which the fuzzer records as a crash; an exception could be swallowed by
// a catch clause on the way out.
[[noreturn]] void fail() { __builtin_trap(); }

// Every reader operation on every token, by what peek says.
void walk(JsonReader& reader) {
  // Counts turns of the loop, so a reader that stops consuming ends in a crash here instead of
  // hanging. The limit must stay above the number of tokens an input can hold.
  std::size_t steps = 0;
  while (true) {
    if (++steps > 10'000'000) {
      fail();  // the reader must always make progress
    }
    switch (reader.peek()) {
      case JsonToken::BeginArray:
        reader.beginArray();
        break;
      case JsonToken::EndArray:
        reader.endArray();
        break;
      case JsonToken::BeginObject: {
        // Skips the whole object on a look-ahead reader first, then enters it on the real one, so
        // both ways through are run. If the skip throws, the walk ends before the object is
        // entered.
        JsonReader look = reader.peekJson();
        look.skipValue();
        reader.beginObject();
        break;
      }
      case JsonToken::EndObject:
        reader.endObject();
        break;
      case JsonToken::Name:
        reader.nextName();
        break;
      case JsonToken::String:
      case JsonToken::Number: {
        // Strings and numbers both go through all three numeric reads, each on its own look-ahead
        // reader, so that a failed one leaves the real reader in place. Text such as "abc" may be
        // refused with a JsonDataException; other exceptions leave the walk.
        JsonReader asLong = reader.peekJson();
        try {
          asLong.nextLong();
        } catch (const JsonDataException&) {
        }
        JsonReader asInt = reader.peekJson();
        try {
          asInt.nextInt();
        } catch (const JsonDataException&) {
        }
        JsonReader asDouble = reader.peekJson();
        try {
          asDouble.nextDouble();
        } catch (const JsonDataException&) {
        }
        // Consumes the token on the real reader, as text, whether or not it was a number.
        reader.nextString();
        break;
      }
      case JsonToken::Boolean:
        reader.nextBoolean();
        break;
      case JsonToken::Null:
        reader.nextNull();
        break;
      case JsonToken::EndDocument:
        reader.path();
        reader.endDocument();
        return;
    }
  }
}

// Reads a T, writes it in two layouts, reads both back and writes them again. The reference is the
// text first written and not the input, which may differ in spacing or hold ignored keys.
template <class T>
void roundTrip(std::string_view text) {
  // An optional lets T go without a default constructor. Past the first try it is always set,
  // since both handlers return.
  std::optional<T> value;
  try {
    value = OstrevaneCliJson.adapterFor<T>().fromJson(text);
  } catch (const JsonException&) {
    // Refused input is a normal result. An exception of a type not caught here leaves the function
    // and ends the run as a crash.
    return;
  } catch (const ostrevane::InvalidArgument&) {
    return;
  }
  const std::string compact = OstrevaneCliJson.asFormatString(value);
  const std::string pretty =
      OstrevaneCliJson.asPrettyJsonString(OstrevaneCliJson.asJsonObject(value));
  std::optional<T> again;
  std::optional<T> againPretty;
  // Here the text is the codec's own, so no failure is acceptable and the handler takes any
  // std::exception.
  try {
    again = OstrevaneCliJson.adapterFor<T>().fromJson(compact);
    againPretty = OstrevaneCliJson.adapterFor<T>().fromJson(pretty);
  } catch (const std::exception&) {
    fail();  // what the codec writes it must read
  }
  // Both values are written by the same call as the reference, so the layout of the pretty text
  // plays no part in the comparison.
  if (OstrevaneCliJson.asFormatString(again) != compact ||
      OstrevaneCliJson.asFormatString(againPretty) != compact) {
    fail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    JsonReader reader(text);
    walk(reader);
  } catch (const JsonException&) {
  }
  // These run even when the walk has thrown, and each parses the input afresh. The last one takes
  // an array of enumeration names at the top level.
  roundTrip<JsonValue>(text);
  roundTrip<fuzzing::Event>(text);
  roundTrip<fuzzing::Family>(text);
  roundTrip<std::vector<fuzzing::Status>>(text);
  return 0;
}
