/*
 * Tests the lenses that read and write typed values in a flat map of text attributes. A write
 * turns a value into zero, one or several entries, either under the plain name or under indexed
 * names such as n[0]. A read collects those entries, converts their texts, and then applies the
 * lens's form: required, optional, defaulted or list. `invalidRead` reduces a failed conversion to
 * three strings, so the tests can compare the message together with its cause.
 */
#include "data/attributes/data_event_attribute_lens.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/attributes/attribute_enums.hpp"

namespace ostrevane::data::attributes {
namespace {

// All lenses share the name "n", so the same map can be read through different forms and
// conversions.
constexpr RequiredLens<std::string> kRequired{"n", kTextConversion};
constexpr OptionalLens<std::string> kOptional{"n", kTextConversion};
constexpr ListLens<std::string> kList{"n", kTextConversion};
constexpr DefaultedLens<std::int64_t> kCount{"n", kIntegerConversion, 0};
constexpr RequiredLens<port::Decimal> kNumber{"n", kDecimalConversion};
constexpr OptionalLens<port::Uri> kUri{"n", kUriConversion};
constexpr RequiredLens<AlertSeverity> kSeverity{"n", kEnumConversion<AlertSeverity>};

std::vector<AttributeEntry> entries(const AttributeMap& map) { return {map.begin(), map.end()}; }

// What an invalid failure says: its message, and its cause's kind and message.
struct Invalid {
  std::string message;
  std::string causeKind;
  std::string causeMessage;

  // Compares all three strings at once, so one expectation covers both the failure and its cause.
  friend bool operator==(const Invalid&, const Invalid&) = default;
  // Lets the test framework print a readable text when two of these differ.
  friend std::ostream& operator<<(std::ostream& out, const Invalid& invalid) {
    return out << invalid.message << " / " << invalid.causeKind << ": " << invalid.causeMessage;
  }
};

// The invalid failure that reading `map` through `lens` raises; it must target `map`.
template <class Lens>
Invalid invalidRead(const Lens& lens, const AttributeMap& map) {
  try {
    (void)lens.read(map);
  } catch (const AttributeReadFailure& failure) {
    EXPECT_EQ(failure.kind(), AttributeReadFailure::Kind::invalid);
    // The failure carries the map it was raised for, compared by content and not by address.
    EXPECT_EQ(failure.target(), map);
    // Rethrowing a null exception pointer is undefined behaviour, so a missing cause is reported
    // and returned before the rethrow.
    if (failure.cause() == nullptr) {
      ADD_FAILURE() << "no cause";
      return {failure.what(), "", ""};
    }
    try {
      std::rethrow_exception(failure.cause());
    } catch (const NamedError& cause) {
      return {failure.what(), std::string(cause.kindName()), cause.what()};
    }
  }
  // Reached only when the read succeeded. `ADD_FAILURE` records this and carries on, whereas
  // `FAIL` returns without a value and cannot be used in a function that returns one.
  ADD_FAILURE() << "no failure";
  return {};
}

constexpr const char* kNumberFormat = "ostrevane.core.NumberFormat";
constexpr const char* kInvalidArgument = "ostrevane.core.InvalidArgument";

TEST(RawWriteTest, StoresByListLength) {
  EXPECT_EQ(entries(kRequired.write("a", {})), (std::vector<AttributeEntry>{{"n", "a"}}));
  // A list of one is stored exactly like a single value. Indices appear from two values on, and an
  // empty list or optional stores nothing.
  EXPECT_EQ(entries(kList.write({"x"}, {})), (std::vector<AttributeEntry>{{"n", "x"}}));
  EXPECT_EQ(entries(kList.write({"x", "y"}, {})),
            (std::vector<AttributeEntry>{{"n[0]", "x"}, {"n[1]", "y"}}));
  EXPECT_TRUE(kList.write({}, {}).empty());
  EXPECT_TRUE(kOptional.write(std::nullopt, {}).empty());
}

TEST(RawWriteTest, SingleValueMovesToTheEnd) {
  // n starts in the middle, and writing it removes the old entry and appends the new one. The
  // input map is left as it was, which is why the second write can start from it again.
  AttributeMap map{{"A", "1"}, {"n", "0"}, {"B", "2"}};
  EXPECT_EQ(entries(kRequired.write("v", map)),
            (std::vector<AttributeEntry>{{"A", "1"}, {"B", "2"}, {"n", "v"}}));
  EXPECT_EQ(entries(kOptional.write(std::nullopt, map)),
            (std::vector<AttributeEntry>{{"A", "1"}, {"B", "2"}}));
}

TEST(RawWriteTest, ListRewritesIndexedKeysInPlaceAndDropsStaleOnes) {
  // n[01] also denotes index 1, so it is a leftover when n[1] is rewritten, and n[2] lies beyond
  // the new length; both go. n.other merely shares the prefix and stays. With one value, every
  // indexed key is dropped and a plain n is added at the end.
  AttributeMap map{{"n[0]", "a"}, {"A", "1"},     {"n[1]", "b"},
                   {"n[2]", "c"}, {"n[01]", "d"}, {"n.other", "keep"}};
  EXPECT_EQ(
      entries(kList.write({"x", "y"}, map)),
      (std::vector<AttributeEntry>{{"n[0]", "x"}, {"A", "1"}, {"n[1]", "y"}, {"n.other", "keep"}}));
  EXPECT_EQ(entries(kList.write({"x"}, map)),
            (std::vector<AttributeEntry>{{"A", "1"}, {"n.other", "keep"}, {"n", "x"}}));
  // Writing an empty list clears the plain key as well as the indexed ones.
  EXPECT_EQ(entries(kList.write({}, AttributeMap{{"n", "p"}, {"n[0]", "a"}})),
            std::vector<AttributeEntry>{});
}

TEST(RawReadTest, PlainKeyWinsAndIndicesSortStably) {
  struct Case {
    AttributeMap map;
    std::vector<std::string> list;
  };
  // In turn: nothing stored; a plain key hides the indexed ones; indices sort by number, with -1
  // before 0; equal indices 1 and 01 keep their insertion order; gaps such as 0, 2, 7 close up;
  // similar names like nn[0] and n.x do not match.
  const Case cases[] = {
      {{}, {}},
      {{{"n", "p"}, {"n[0]", "a"}, {"n[1]", "b"}}, {"p"}},
      {{{"n[2]", "c"}, {"n[0]", "a"}}, {"a", "c"}},
      {{{"n[0]", "a"}, {"n[-1]", "m"}}, {"m", "a"}},
      {{{"n[1]", "first"}, {"n[01]", "second"}, {"n[0]", "zero"}}, {"zero", "first", "second"}},
      {{{"n[0]", "a"}, {"n[2]", "b"}, {"n[7]", "c"}}, {"a", "b", "c"}},
      {{{"nn[0]", "other key"}, {"n.x", "other key"}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kList.read(c.map), c.list);
    // A single-value read takes the first item of the sorted list. Maps without a value are left
    // out because the required form would throw.
    if (!c.list.empty()) {
      EXPECT_EQ(kRequired.read(c.map), c.list.front());
    }
  }
  // An empty text is a value, not an absence, so the required form accepts it.
  EXPECT_EQ(kRequired.read(AttributeMap{{"n", ""}}), "");
}

TEST(RawReadTest, MalformedIndexFailsEveryForm) {
  // The second map has a usable plain n, yet it fails too: indices are parsed before the plain key
  // is given precedence.
  for (const AttributeMap& map :
       {AttributeMap{{"n[x]", "a"}}, AttributeMap{{"n", "ok"}, {"n[x]", "a"}}}) {
    EXPECT_EQ(invalidRead(kOptional, map),
              (Invalid{"attribute 'n' must be string", kNumberFormat, "For input string: \"x\""}));
  }
  // The index text is what follows "n[" with the closing brackets removed, so "1][2]" becomes
  // "1[2" and fails as a number.
  EXPECT_EQ(invalidRead(kList, AttributeMap{{"n[1][2]", "a"}}),
            (Invalid{"attribute 'n' must be array", kNumberFormat, "For input string: \"1[2\""}));
}

TEST(TypedReadTest, FormsWithoutValue) {
  try {
    (void)kRequired.read({});
    FAIL() << "no failure";
  } catch (const AttributeReadFailure& failure) {
    // A missing value is a kind of its own and has no cause, because no conversion was tried.
    EXPECT_EQ(failure.kind(), AttributeReadFailure::Kind::missing);
    EXPECT_STREQ(failure.what(), "attribute 'n' is required");
    EXPECT_EQ(failure.cause(), nullptr);
    EXPECT_EQ(failure.key().description, "string");
    EXPECT_TRUE(failure.key().required);
  }
  // Without a stored value, only the required form fails. The others answer with an empty
  // optional, the default 0 and an empty list.
  EXPECT_EQ(kOptional.read({}), std::nullopt);
  EXPECT_EQ(kCount.read({}), 0);
  EXPECT_EQ(kList.read({}), std::vector<std::string>{});
}

TEST(TypedReadTest, IntegerTexts) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  };
  // A sign is allowed, and both ends of the 64-bit range are accepted, while one step past either
  // end fails instead of wrapping around. A lone sign, blanks and fractions are refused.
  const Case cases[] = {
      {"42", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"12:00", false, 0},
      {" 1", false, 0},
      {"1.0", false, 0},
  };
  for (const auto& c : cases) {
    AttributeMap map{{"n", c.text}};
    if (c.ok) {
      EXPECT_EQ(kCount.read(map), c.value) << c.text;
      continue;
    }
    // The cause quotes the text unchanged, so even an empty one shows up as a pair of quotes.
    EXPECT_EQ(invalidRead(kCount, map),
              (Invalid{"attribute 'n' must be integer", kNumberFormat,
                       "For input string: \"" + std::string(c.text) + "\""}))
        << c.text;
  }
  EXPECT_EQ(*kCount.write(7, {}).find("n"), "7");
  EXPECT_EQ(*kCount.write(-250, {}).find("n"), "-250");
}

TEST(TypedReadTest, EveryIndexedValueIsConverted) {
  // No plain key: the single-value read converts all indexed values and fails on the bad one.
  EXPECT_THROW((void)kCount.read(AttributeMap{{"n[0]", "1"}, {"n[1]", "x"}}), AttributeReadFailure);
}

TEST(TypedReadTest, EnumerationNamesAreCaseSensitive) {
  EXPECT_EQ(kSeverity.read(AttributeMap{{"n", "warning"}}), AlertSeverity::warning);
  // The lens calls an enumeration a string, and only the cause names the constant that was not
  // found.
  EXPECT_EQ(invalidRead(kSeverity, AttributeMap{{"n", "Warning"}}),
            (Invalid{"attribute 'n' must be string", kInvalidArgument,
                     "No enum constant ostrevane.data.attributes.AlertSeverity.Warning"}));
  EXPECT_EQ(*kSeverity.write(AlertSeverity::caution, {}).find("n"), "caution");
}

TEST(TypedReadTest, DecimalsKeepTheirScale) {
  struct Case {
    const char* text;
    const char* digits;
    std::int32_t scale;
    const char* written;
  };
  // The value is the digits times ten to the power of minus the scale: "1e3" has digit 1 and scale
  // -3, and "1.50" has digits 150 and scale 2, so its trailing zero survives. The digits of -12.5
  // carry no sign, but writing restores it. Very small values and negative scales are written with
  // an exponent.
  const Case cases[] = {
      {"1e3", "1", -3, "1E+3"},
      {"1.50", "150", 2, "1.50"},
      {"0.0000001", "1", 7, "1E-7"},
      {"-12.5", "125", 1, "-12.5"},
  };
  for (const auto& c : cases) {
    auto value = kNumber.read(AttributeMap{{"n", c.text}});
    EXPECT_EQ(value.unscaledDigits(), c.digits) << c.text;
    EXPECT_EQ(value.scale(), c.scale) << c.text;
    EXPECT_EQ(*kNumber.write(value, {}).find("n"), c.written) << c.text;
  }
  for (const char* bad : {"", "abc", "1.2.3", "e5"}) {
    // The decimal parser's own wording is not part of the format.
    Invalid invalid = invalidRead(kNumber, AttributeMap{{"n", bad}});
    EXPECT_EQ(invalid.message, "attribute 'n' must be number") << bad;
    EXPECT_EQ(invalid.causeKind, kNumberFormat) << bad;
  }
}

TEST(TypedReadTest, UrisReadBackFromTheirText) {
  auto uri = kUri.read(AttributeMap{{"n", "https://example.com:8443/a?b#c"}});
  ASSERT_TRUE(uri.has_value());
  // The port, query and fragment all survive the round trip unchanged.
  EXPECT_EQ(*kUri.write(uri, {}).find("n"), "https://example.com:8443/a?b#c");
  // The port has too many digits for a 32-bit number. The failure still comes out as an invalid
  // argument that quotes the whole authority, not as a number format error.
  EXPECT_EQ(invalidRead(kUri, AttributeMap{{"n", "http://host:99999999999/"}}),
            (Invalid{"attribute 'n' must be string", kInvalidArgument,
                     "Invalid authority: host:99999999999"}));
}

}  // namespace
}  // namespace ostrevane::data::attributes
