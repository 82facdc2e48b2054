#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "util/json_mappings.hpp"

// Generated record adapters. A record declares its members once, in declaration order (the
// order of its constructor's parameters, or of its fields for an aggregate):
//
//   struct BuildDescriptor {
//     port::OrgId orgId;
//     ...
//     static constexpr auto jsonMembers() {
//       return std::tuple{util::member("orgId", &BuildDescriptor::orgId), ...};
//     }
//   };
//
// `member(name, accessor)` takes a data member pointer or a const getter. A member whose
// type is std::optional may be absent; any other member is required, unless it has a
// default: `member(name, accessor, value)` (or a callable giving the value). `ignored(name)`
// names a member that is read as text and dropped (for a family's label). The JSON name is
// the field name, as given.
//
// Reading follows the rules common to every record: members in any order; an unknown name
// is skipped with its whole value; a JSON null leaves a text, number or boolean member as an
// earlier occurrence left it and clears any other member; the last occurrence wins; after
// the object, every required member that is unset or null is named, in declaration order,
// in "The following properties were null: a, b (at path $.x)"; then defaults apply (also
// for a null given to a member that may not be absent, but not for one that may be); the
// record is built from the values in declaration order (`T{values...}` for an aggregate,
// the constructor otherwise). Writing puts the members in declaration order; an
// absent member leaves no trace.
namespace ostrevane::util {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct StripOptional {
  using type = T;
};
template <class T>
struct StripOptional<std::optional<T>> {
  using type = T;
};

template <class Accessor>
struct AccessorTraits;
template <class Owner, class Field>
requires(!std::is_function_v<Field>) struct AccessorTraits<Field Owner::*> {
  using OwnerType = Owner;
  using FieldType = Field;
};
template <class Owner, class Result>
struct AccessorTraits<Result (Owner::*)() const> {
  using OwnerType = Owner;
  using FieldType = std::remove_cvref_t<Result>;
};
template <class Owner, class Result>
struct AccessorTraits<Result (Owner::*)() const noexcept> {
  using OwnerType = Owner;
  using FieldType = std::remove_cvref_t<Result>;
};

struct NoDefault {};

}  // namespace detail

// One member of a record: its JSON name, how to get it, and its default, if any.
template <class Accessor, class Default>
struct JsonMember {
  using FieldType = typename detail::AccessorTraits<Accessor>::FieldType;
  // The type an adapter reads: the field type without std::optional.
  using ValueType = typename detail::StripOptional<FieldType>::type;
  static constexpr bool kMayBeAbsent = detail::IsOptional<FieldType>::value;
  static constexpr bool kHasDefault = !std::is_same_v<Default, detail::NoDefault>;
  static constexpr bool kRequired = !kMayBeAbsent && !kHasDefault;
  static constexpr bool kIgnored = false;

  std::string_view name;
  Accessor accessor;
  Default defaultValue;

  template <class Owner>
  decltype(auto) get(const Owner& owner) const {
    if constexpr (std::is_member_function_pointer_v<Accessor>) {
      return (owner.*accessor)();
    } else {
      return (owner.*accessor);
    }
  }

  ValueType makeDefault() const {
    if constexpr (std::is_invocable_v<const Default&>) {
      return ValueType(defaultValue());
    } else {
      return ValueType(defaultValue);
    }
  }
};

// A member that is read as text (a string or a number; null is passed over) and dropped.
struct JsonIgnoredMember {
  static constexpr bool kIgnored = true;
  static constexpr bool kRequired = false;
  std::string_view name;
};

template <class Accessor>
constexpr JsonMember<Accessor, detail::NoDefault> member(std::string_view name, Accessor accessor) {
  return {name, accessor, {}};
}

template <class Accessor, class Default>
constexpr JsonMember<Accessor, std::decay_t<Default>> member(std::string_view name,
                                                             Accessor accessor,
                                                             Default&& defaultValue) {
  return {name, accessor, std::forward<Default>(defaultValue)};
}

constexpr JsonIgnoredMember ignored(std::string_view name) { return {name}; }

template <class T>
concept JsonRecord = requires {
  T::jsonMembers();
};

template <JsonRecord T>
struct JsonRecordAdapter {
  using Members = std::remove_cvref_t<decltype(T::jsonMembers())>;
  static constexpr std::size_t kCount = std::tuple_size_v<Members>;

  static const Members& members() {
    static const Members kMembers = T::jsonMembers();
    return kMembers;
  }

  static const std::array<std::string_view, kCount>& names() {
    static const std::array<std::string_view, kCount> kNames =
        std::apply([](const auto&... m) { return std::array<std::string_view, kCount>{m.name...}; },
                   members());
    return kNames;
  }

  static T read(JsonReader& reader) { return readWith(reader, std::make_index_sequence<kCount>{}); }

  static void write(JsonWriter& writer, const T& record) {
    writer.beginObject();
    writeMembers(writer, record);
    writer.endObject();
  }

  // The members without the enclosing braces (a family writes its label first).
  static void writeMembers(JsonWriter& writer, const T& record) {
    std::apply(
        [&](const auto&... m) {
          (
              [&] {
                if constexpr (!std::remove_cvref_t<decltype(m)>::kIgnored) {
                  writer.name(m.name);
                  writeValue(writer, m.get(record));
                }
              }(),
              ...);
        },
        members());
  }

 private:
  template <class M>
  struct Slot {
    std::optional<typename M::ValueType> value;
    bool wasNull = false;  // the last occurrence, or the only one, was a JSON null
  };
  template <class M>
  requires(M::kIgnored) struct Slot<M> {
  };

  template <class Seq>
  struct SlotsOf;
  template <std::size_t... I>
  struct SlotsOf<std::index_sequence<I...>> {
    using type = std::tuple<Slot<std::tuple_element_t<I, Members>>...>;
  };
  using Slots = typename SlotsOf<std::make_index_sequence<kCount>>::type;

  template <std::size_t I>
  static void readMember(JsonReader& reader, Slots& slots) {
    using M = std::tuple_element_t<I, Members>;
    if constexpr (M::kIgnored) {
      if (reader.peek() == JsonToken::Null) {
        reader.nextNull();
      } else {
        reader.nextString();
      }
    } else {
      auto& slot = std::get<I>(slots);
      if (reader.peek() == JsonToken::Null) {
        reader.nextNull();
        if constexpr (JsonPlain<typename M::ValueType>) {
          if (!slot.value) {
            slot.wasNull = true;
          }
        } else {
          slot.value.reset();
          slot.wasNull = true;
        }
      } else {
        slot.value.emplace(JsonAdapter<typename M::ValueType>::read(reader));
        slot.wasNull = false;
      }
    }
  }

  template <std::size_t... I>
  static T readWith(JsonReader& reader, std::index_sequence<I...>) {
    using Reader = void (*)(JsonReader&, Slots&);
    static constexpr Reader kReaders[] = {&readMember<I>..., nullptr};
    reader.beginObject();
    Slots slots;
    while (reader.hasNext()) {
      const int index = reader.selectName(names());
      if (index < 0) {
        reader.skipName();
        reader.skipValue();
        continue;
      }
      kReaders[index](reader, slots);
    }
    reader.endObject();

    std::string missing;
    (
        [&] {
          using M = std::tuple_element_t<I, Members>;
          if constexpr (M::kRequired) {
            if (!std::get<I>(slots).value) {
              if (!missing.empty()) {
                missing += ", ";
              }
              missing += std::get<I>(members()).name;
            }
          }
        }(),
        ...);
    if (!missing.empty()) {
      throw JsonDataException("The following properties were null: " + missing + " (at path " +
                              reader.path() + ")");
    }
    return build(std::tuple_cat(finalValue<I>(slots)...));
  }

  // Aggregates by braces (clang 14 has no parenthesised aggregate initialisation), other
  // records by their constructor.
  template <class Values>
  static T build(Values&& values) {
    return std::apply(
        [](auto&&... v) {
          if constexpr (std::is_aggregate_v<T>) {
            return T{std::forward<decltype(v)>(v)...};
          } else {
            return T(std::forward<decltype(v)>(v)...);
          }
        },
        std::forward<Values>(values));
  }

  // The constructor argument of member I (none for an ignored member).
  template <std::size_t I>
  static auto finalValue(Slots& slots) {
    using M = std::tuple_element_t<I, Members>;
    if constexpr (M::kIgnored) {
      return std::tuple<>{};
    } else {
      auto& slot = std::get<I>(slots);
      const M& m = std::get<I>(members());
      using Field = typename M::FieldType;
      if constexpr (M::kMayBeAbsent) {
        if constexpr (M::kHasDefault) {
          if (!slot.value && !slot.wasNull) {
            return std::tuple<Field>(m.makeDefault());
          }
        }
        return std::tuple<Field>(std::move(slot.value));
      } else if constexpr (M::kHasDefault) {
        return std::tuple<Field>(slot.value ? std::move(*slot.value) : m.makeDefault());
      } else {
        return std::tuple<Field>(std::move(*slot.value));
      }
    }
  }
};

template <JsonRecord T>
struct JsonAdapter<T> : JsonRecordAdapter<T> {};

}  // namespace ostrevane::util
