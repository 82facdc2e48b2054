#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/json_adapter.hpp"
#include "util/json_enum.hpp"
#include "util/json_family.hpp"
#include "util/json_mappings.hpp"
#include "util/json_record.hpp"
#include "util/json_text.hpp"

// The two codecs through which every JSON text of the program is read and written.
//
//   auto error = util::CoreJson.asA<core::OstrevaneApiError>(body);
//   std::string line = util::OstrevaneCliJson.asCompactJsonString(
//       util::OstrevaneCliJson.asJsonObject(event));
//
// Both serve every type of the core table, the mappings and the built-in adapters;
// `OstrevaneCliJson` also serves the types of the CLI table (see JsonTable). Both are
// lenient: members that a record does not declare are skipped.
namespace ostrevane::util {

// What `adapterFor` hands out: the adapter of T, null-safe.
template <class T>
class JsonTypeAdapter {
 public:
  // One value from a whole text: only white space may follow it ("JSON document was not
  // fully consumed."). The JSON null gives no value.
  std::optional<T> fromJson(std::string_view text) const {
    JsonReader reader(text);
    std::optional<T> value = readNullable<T>(reader);
    reader.endDocument();
    return value;
  }

  std::optional<T> fromJson(JsonReader& reader) const { return readNullable<T>(reader); }

  void toJson(JsonWriter& writer, const T& value) const { writeValue(writer, value); }
  void toJson(JsonWriter& writer, const std::optional<T>& value) const {
    writeValue(writer, value);
  }
};

// The adapter tables. Every record, enumeration and family of the program declares its own
// members or constants next to its type (jsonMembers, jsonConstants, jsonFamily), so an
// entry joins its table in the layer that defines the type, when that type is built, and
// this layer names none of them. Which table: the core table by default; the CLI table by
// a `jsonTable` function returning JsonTable::Cli (the configuration records and the upload
// reply of the command line, the Dart reporter records, their family and enumerations).
// The core table holds the service records, descriptors and commit people, the GitHub
// models and enumerations, the event record with its attachment and status, the attribute
// enumerations and the bundle metadata.
//
// Left out, because C++ finds adapters by static type: the runtime registry with its
// ordered sources and cache (one adapter per type is resolved at compile time, so a type
// without one is a compile error instead of a failed lookup, and no order can be
// observed), the reflective record fallback (every record declares its members), the
// list and map sources for concrete collection types (there are none apart from the
// declared ones) and the audited-event source (no flow reads or writes
// AuditEventEnvelope; its owner may give it a custom adapter). Sets, arrays and characters
// have no built-in adapter, since no record holds one.
template <JsonTable kTable>
class JsonCodec {
 public:
  // "application/json" with charset utf-8, the content type of a body written through it.
  static constexpr std::string_view kDefaultContentType = "application/json; charset=utf-8";

  // The value, by the adapter of its type, as compact text.
  template <class T>
  std::string asFormatString(const T& value) const {
    return toCompactJson(asJsonObject(value));
  }

  // The whole text as one value of T. Throws JsonNullValueException (no message) when the
  // text is the JSON null, and the reader's and adapters' failures.
  template <class T>
  T asA(std::string_view text) const {
    std::optional<T> value = adapterFor<T>().fromJson(text);
    if (!value) {
      throw JsonNullValueException();
    }
    return std::move(*value);
  }

  // The value, by the adapter of its type, as a tree: members in the order written, members
  // written as null left out, integers kept apart from other numbers.
  template <class T>
  JsonValue asJsonObject(const T& value) const {
    serves<T>();
    JsonWriter writer;
    writeValue(writer, value);
    return writer.take();
  }

  std::string asCompactJsonString(const JsonValue& tree) const { return toCompactJson(tree); }
  std::string asPrettyJsonString(const JsonValue& tree) const { return toPrettyJson(tree); }

  template <class T>
  JsonTypeAdapter<T> adapterFor() const {
    serves<T>();
    return {};
  }

 private:
  template <class T>
  static constexpr void serves() {
    if constexpr (detail::IsOptional<T>::value) {
      serves<typename T::value_type>();
    } else {
      static_assert(JsonAdaptable<T>,
                    "no JSON adapter for this type: declare jsonMembers(), jsonConstants() or "
                    "jsonFamily(), or specialise util::JsonAdapter");
      static_assert(kTable == JsonTable::Cli || jsonTableOf<T>() == JsonTable::Core,
                    "CoreJson does not serve the types of the CLI table; use OstrevaneCliJson");
    }
  }
};

inline constexpr JsonCodec<JsonTable::Core> CoreJson{};
inline constexpr JsonCodec<JsonTable::Cli> OstrevaneCliJson{};

}  // namespace ostrevane::util
