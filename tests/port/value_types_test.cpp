/*
 * Checks the value types built from text: which input their factories take, what text comes back,
 * and the exact message on failure. The cases of most types run through one table, where an
 * adapter turns a factory call into a string, either the text form or "!" and the error message,
 * so that types with different primitives share one assertion. Separate tests cover the submitter
 * format, module ids taken from workflow paths, comparison and hashing, very long input, and the
 * compile-time guarantee that an API key cannot be shown like other values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "port/api_key.hpp"
#include "port/base64_blob.hpp"
#include "port/build_id.hpp"
#include "port/build_stage_id.hpp"
#include "port/collection_id.hpp"
#include "port/commit_ref.hpp"
#include "port/commit_sha.hpp"
#include "port/customer_id.hpp"
#include "port/dashboard_id.hpp"
#include "port/dashboard_name.hpp"
#include "port/data_event_size.hpp"
#include "port/file_storage_path.hpp"
#include "port/integration_id.hpp"
#include "port/job_id.hpp"
#include "port/module_id.hpp"
#include "port/org_id.hpp"
#include "port/ostrevane_event_id.hpp"
#include "port/project_id.hpp"
#include "port/submitter.hpp"
#include "port/team_id.hpp"
#include "port/test_id.hpp"
#include "port/validation_exception.hpp"

namespace ostrevane::port {
namespace {

// Message tail for text that must not be empty. It follows the qualified type name, giving
// "ostrevane.port.OrgId: ostrevane.core.InvalidArgument Validation failed for: MinLength("")". A
// single space passes this rule.
const std::string kMinLength =
    ": ostrevane.core.InvalidArgument Validation failed for: MinLength(\"\")";
// Message tail for the stricter rule, which also turns down text made up of whitespace.
const std::string kNonBlank =
    ": ostrevane.port.ValidationException invalid value; expected non-blank value";
const std::string kLengthRange =
    ": ostrevane.core.InvalidArgument Length should be between 1 and 100.";

// One factory call given text: `of` for text kinds, `parse` otherwise. Returns the text
// form of the value made, or the failure's message prefixed by "!".
using Attempt = std::function<std::string(const std::string&)>;

// The lambda gives the same signature for every V, so the table can hold them side by side. An
// error other than InvalidArgument is not caught here and fails the test.
template <typename V>
Attempt attempt(bool useParse = false) {
  return [useParse](const std::string& text) -> std::string {
    try {
      // Must be `if constexpr`: the branch passes text to `of`, which need not compile for a V
      // whose primitive is not a string. Such a V goes to `parse` whatever the flag says.
      if constexpr (std::is_same_v<typename V::Primitive, std::string>) {
        if (!useParse) return V::show(V::of(text));
      }
      const V value = V::parse(text);
      return V::show(value);
    } catch (const InvalidArgument& e) {
      // The message may quote another kind, such as NumberFormat or ValidationException, but the
      // error that leaves the factory has to be InvalidArgument itself.
      EXPECT_EQ(e.kindName(), "ostrevane.core.InvalidArgument");
      return std::string("!") + e.what();
    }
  };
}

// ApiKey has no `show`, so the general template would not compile for it; the text is read back
// through the header accessor instead. The specialization has to stand before its first use in the
// table. Its flag is ignored.
template <>
Attempt attempt<ApiKey>(bool) {
  return [](const std::string& text) -> std::string {
    try {
      return ApiKey::of(text).revealForHeader();
    } catch (const InvalidArgument& e) {
      return std::string("!") + e.what();
    }
  };
}

struct FactoryCase {
  const char* type;
  Attempt call;
  std::string input;
  std::string expected;  // text form, or "!" + message
};

// GoogleTest finds this by argument-dependent lookup and names the failing case with it, for
// example `TeamId(A__B)`, in place of a dump of the struct's bytes.
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.type << "(" << c.input << ")"; }

class Factories : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(Factories, SucceedOrFailWithTheExactMessage) {
  const auto& c = GetParam();
  EXPECT_EQ(c.call(c.input), c.expected);
}

// Repeats a whole byte sequence, which the `std::string(n, c)` constructor cannot do for
// characters of several bytes. "\xC3\xA9" 100 times is 200 bytes but 100 UTF-16 units, so it still
// fits the limit of 100.
std::string repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Rows pin both sides of a rule. Blank checks know Unicode spaces such as U+00A0 and U+3000, yet "
// a " is kept untrimmed. TeamId lowers ASCII letters and puts one hyphen for each other character
// without merging them, then has none at the ends: "A__B" gives "a--b", "  My Team! " gives
// "my-team". DataEventSize spans the signed 64-bit range, drops a plus sign and refuses a leading
// space.
std::vector<FactoryCase> factoryCases() {
  const std::string q = "ostrevane.port.";
  std::vector<FactoryCase> cases = {
      {"OrgId", attempt<OrgId>(), "", "!" + q + "OrgId" + kMinLength},
      {"OrgId", attempt<OrgId>(), " ", " "},
      {"OrgId", attempt<OrgId>(true), "", "!" + q + "OrgId" + kMinLength},
      {"ProjectId", attempt<ProjectId>(), "", "!" + q + "ProjectId" + kMinLength},
      {"ModuleId", attempt<ModuleId>(), "", "!" + q + "ModuleId" + kMinLength},
      {"BuildId", attempt<BuildId>(), "", "!" + q + "BuildId" + kMinLength},
      {"CommitSHA", attempt<CommitSHA>(), "", "!" + q + "CommitSHA" + kMinLength},
      {"CommitSHA", attempt<CommitSHA>(), "not-hex", "not-hex"},
      {"CommitRef", attempt<CommitRef>(), "", "!" + q + "CommitRef" + kMinLength},
      {"ApiKey", attempt<ApiKey>(), "", "!" + q + "ApiKey" + kMinLength},
      {"ApiKey", attempt<ApiKey>(), "k3y", "k3y"},
      {"BuildStageId", attempt<BuildStageId>(), "", "!" + q + "BuildStageId" + kMinLength},
      {"JobId", attempt<JobId>(), "", "!" + q + "JobId" + kMinLength},
      {"OstrevaneEventId", attempt<OstrevaneEventId>(), "",
       "!" + q + "OstrevaneEventId" + kMinLength},
      {"TestId", attempt<TestId>(), "", "!" + q + "TestId" + kMinLength},
      {"Base64Blob", attempt<Base64Blob>(), " ", "!" + q + "Base64Blob" + kNonBlank},
      {"Base64Blob", attempt<Base64Blob>(), "not base64!", "not base64!"},
      {"CollectionId", attempt<CollectionId>(), " \t \t", "!" + q + "CollectionId" + kNonBlank},
      {"CollectionId", attempt<CollectionId>(), "", "!" + q + "CollectionId" + kNonBlank},
      {"CollectionId", attempt<CollectionId>(), " a ", " a "},
      {"CollectionId", attempt<CollectionId>(), "\xC2\xA0\xE3\x80\x80\x1C",
       "!" + q + "CollectionId" + kNonBlank},
      {"DashboardId", attempt<DashboardId>(), "\n", "!" + q + "DashboardId" + kNonBlank},
      {"FileStoragePath", attempt<FileStoragePath>(), "", "!" + q + "FileStoragePath" + kNonBlank},
      {"DashboardName", attempt<DashboardName>(), std::string(100, 'x'), std::string(100, 'x')},
      {"DashboardName", attempt<DashboardName>(), std::string(101, 'x'),
       "!" + q + "DashboardName" + kLengthRange},
      {"DashboardName", attempt<DashboardName>(), "", "!" + q + "DashboardName" + kLengthRange},
      // 50 characters above U+FFFF are 100 UTF-16 code units; 51 are too many.
      {"DashboardName", attempt<DashboardName>(), repeat("\xF0\x9F\x98\x80", 50),
       repeat("\xF0\x9F\x98\x80", 50)},
      {"DashboardName", attempt<DashboardName>(), repeat("\xF0\x9F\x98\x80", 51),
       "!" + q + "DashboardName" + kLengthRange},
      {"DashboardName", attempt<DashboardName>(), repeat("\xC3\xA9", 100), repeat("\xC3\xA9", 100)},
      {"IntegrationId", attempt<IntegrationId>(), "", ""},
      {"TeamId", attempt<TeamId>(), "  My Team! ", "my-team"},
      {"TeamId", attempt<TeamId>(), "A__B", "a--b"},
      {"TeamId", attempt<TeamId>(), "!!!", ""},
      {"TeamId", attempt<TeamId>(), "\xC3\x89quipe \xF0\x9F\x98\x80 9", "quipe---9"},
      {"TeamId", attempt<TeamId>(), " ", "!" + q + "TeamId" + kNonBlank},
      {"CustomerId", attempt<CustomerId>(true), "123E4567-E89B-12D3-A456-426614174000",
       "123e4567-e89b-12d3-a456-426614174000"},
      {"CustomerId", attempt<CustomerId>(true), "not-a-uuid",
       "!" + q + "CustomerId: ostrevane.core.InvalidArgument Invalid UUID string: not-a-uuid"},
      {"CustomerId", attempt<CustomerId>(true), "123e4567-e89b-12d3-a456-42661417400g",
       "!" + q +
           "CustomerId: ostrevane.core.InvalidArgument Invalid UUID string: "
           "123e4567-e89b-12d3-a456-42661417400g"},
      {"CustomerId", attempt<CustomerId>(true), "123e4567+e89b-12d3-a456-426614174000",
       "!" + q +
           "CustomerId: ostrevane.core.InvalidArgument Invalid UUID string: "
           "123e4567+e89b-12d3-a456-426614174000"},
      {"CustomerId", attempt<CustomerId>(true), "",
       "!" + q + "CustomerId: ostrevane.core.InvalidArgument Invalid UUID string: "},
      {"DataEventSize", attempt<DataEventSize>(true), "-42", "-42"},
      {"DataEventSize", attempt<DataEventSize>(true), "+7", "7"},
      {"DataEventSize", attempt<DataEventSize>(true), "-9223372036854775808",
       "-9223372036854775808"},
      {"DataEventSize", attempt<DataEventSize>(true), "9223372036854775807", "9223372036854775807"},
      {"DataEventSize", attempt<DataEventSize>(true), "12a",
       "!" + q + "DataEventSize: ostrevane.core.NumberFormat For input string: \"12a\""},
      {"DataEventSize", attempt<DataEventSize>(true), "9223372036854775808",
       "!" + q +
           "DataEventSize: ostrevane.core.NumberFormat For input string: \"9223372036854775808\""},
      {"DataEventSize", attempt<DataEventSize>(true), "-",
       "!" + q + "DataEventSize: ostrevane.core.NumberFormat For input string: \"-\""},
      {"DataEventSize", attempt<DataEventSize>(true), "",
       "!" + q + "DataEventSize: ostrevane.core.NumberFormat For input string: \"\""},
      {"DataEventSize", attempt<DataEventSize>(true), " 1",
       "!" + q + "DataEventSize: ostrevane.core.NumberFormat For input string: \" 1\""},
  };
  return cases;
}

// Makes a separate test of each row, so one failing row does not hide the results of the others.
INSTANTIATE_TEST_SUITE_P(Port, Factories, ::testing::ValuesIn(factoryCases()));

struct SubmitterCase {
  std::string input;
  std::string message;  // empty when the text is accepted
};

// Inputs with two faults reveal the order of the checks: colon first, then type, then id. "admin:"
// has a bad type and an empty id, and the type is reported. Types are case-sensitive, and a blank
// id counts as missing, including one made of a tab and U+2028.
TEST(Submitter, ParseChecksTheFormatInOrder) {
  const std::string prefix = "ostrevane.port.Submitter: ostrevane.core.InvalidArgument ";
  const std::vector<SubmitterCase> cases = {
      {"user", prefix + "Invalid submitter format of 'user': Expected 'type:id'"},
      {"", prefix + "Invalid submitter format of '': Expected 'type:id'"},
      {"admin:x", prefix + "Invalid submitter type of 'admin'"},
      {"User:x", prefix + "Invalid submitter type of 'User'"},
      {":x", prefix + "Invalid submitter type of ''"},
      {"admin:", prefix + "Invalid submitter type of 'admin'"},
      {"user:", prefix + "Invalid submitter id in 'user:'"},
      {"user: ", prefix + "Invalid submitter id in 'user: '"},
      {"system:\t\xE2\x80\xA8", prefix + "Invalid submitter id in 'system:\t\xE2\x80\xA8'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    try {
      Submitter::parse(c.input);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(Submitter, SplitsAtTheFirstColon) {
  const Submitter plain = Submitter::parse("user:abc");
  EXPECT_EQ(plain.type(), SubmitterType::user);
  EXPECT_EQ(plain.id(), "abc");
  // Later colons and the trailing space belong to the id, so "system:a:b " gives the id "a:b " and
  // is written back unchanged.
  const Submitter nested = Submitter::of("system:a:b ");
  EXPECT_EQ(nested.type(), SubmitterType::system);
  EXPECT_EQ(nested.id(), "a:b ");
  EXPECT_EQ(Submitter::show(nested), "system:a:b ");
}

// The two-argument `of` takes an id that `parse` would refuse: the empty id here prints as
// "system:", while parsing "user:" fails. For a well-formed pair both routes give equal values.
TEST(Submitter, OfTypeAndIdSkipsTheFormatCheck) {
  const Submitter empty = Submitter::of(SubmitterType::system, "");
  EXPECT_EQ(empty.toString(), "system:");
  EXPECT_EQ(empty.id(), "");
  EXPECT_EQ(Submitter::of(SubmitterType::user, "octocat"), Submitter::parse("user:octocat"));
  EXPECT_EQ(kSubmitterTypes[0], SubmitterType::user);
  EXPECT_EQ(kSubmitterTypes[1], SubmitterType::system);
}

// The blank check looks at the text as given, before it is normalised. "!!!" is not blank, so it
// is accepted and becomes "", which the same check then refuses when the shown text is parsed
// again. A TeamId therefore does not always survive a round trip.
TEST(TeamId, NormalisedEmptyTextReadsBackAsBlank) {
  const TeamId empty = TeamId::of("!!!");
  EXPECT_EQ(empty.value(), "");
  EXPECT_THROW(TeamId::parse(TeamId::show(empty)), InvalidArgument);
}

struct ModuleCase {
  std::string input;
  std::string expected;
};

// Extensions go only when the workflow directory was found, in any letter case and wherever they
// occur: "a.ymlx" gives "ax", but "workflows/ci.yml" stays whole. The directory itself is matched
// by case and removed repeatedly. In " release .yml" the space before the name goes and the one
// before the extension stays, so trimming comes between the two removals.
TEST(ModuleId, ModuleIdFromWorkflowFiles) {
  const std::vector<ModuleCase> cases = {
      {"", "-"},
      {"   ", "-"},
      {" .github/workflows/ci.yml ", "ci"},
      {".github/workflows/Build.YAML", "Build"},
      {".github/workflows/a.yml.yaml.YmL", "a"},
      {".github/workflows/.github/workflows/x.yml", "x"},
      {".github/workflows/ release .yml", "release "},
      {".github/workflows/a.ymlx", "ax"},
      {"workflows/ci.yml", "workflows/ci.yml"},
      {".GITHUB/WORKFLOWS/ci.yml", ".GITHUB/WORKFLOWS/ci.yml"},
      {"  my module\t", "my module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ModuleId::moduleIdFrom(c.input).value(), c.expected);
  }
  // "-" stands in for blank input alone. Here the input is not blank but nothing is left after the
  // removals, so the minimum length rule fails instead.
  try {
    ModuleId::moduleIdFrom(".github/workflows/.yml");
    ADD_FAILURE() << "accepted";
  } catch (const InvalidArgument& e) {
    EXPECT_EQ(e.what(), "ostrevane.port.ModuleId" + kMinLength);
  }
}

// An expression that does not compile makes a concept false instead of stopping the build, which
// lets the test below assert that an operation is absent.
template <typename T>
concept Printable = requires(std::ostream& os, const T& value) {
  os << value;
};
template <typename T>
concept HasTextForm = requires(const T& value) {
  value.toString();
};
template <typename T>
concept CanShow = requires(const T& value) {
  T::factory().show(value);
};

TEST(ApiKey, HasNoTextFormBesidesTheHeaderAccessor) {
  static_assert(!Printable<ApiKey> && !HasTextForm<ApiKey> && !Showable<ApiKey> &&
                !CanShow<ApiKey>);
  // Counterpart for an ordinary value: it proves that these three concepts can hold, so their
  // negation for ApiKey is not true merely because the expressions are malformed.
  static_assert(HasTextForm<OrgId> && Showable<OrgId> && CanShow<OrgId>);
  // Nor through its base: code written for any value cannot take an ApiKey.
  static_assert(!std::is_convertible_v<const ApiKey&, const Value<ApiKey, std::string>&>);
  // The same control for the base class conversion, which works for OrgId.
  static_assert(std::is_convertible_v<const OrgId&, const Value<OrgId, std::string>&>);
  EXPECT_EQ(ApiKey::parse("secret").revealForHeader(), "secret");
  EXPECT_EQ(ApiKey::of("a"), ApiKey::of("a"));
}

// Covers both ways in, the static function of the type and the factory object.
TEST(Values, OfOrNullGivesNothingWhereOfFails) {
  EXPECT_FALSE(BuildId::ofOrNull("").has_value());
  EXPECT_EQ(BuildId::ofOrNull("4711_2")->value(), "4711_2");
  EXPECT_FALSE(CommitRef::factory().ofOrNull("").has_value());
}

// UTF-16 order differs from byte order above U+FFFF. U+1F600 starts with the unit D83D, which is
// below FF5E, although its first UTF-8 byte F0 is above EF. Comparing the stored bytes directly
// would fail the FileStoragePath case.
TEST(Values, EqualityIsPerTypeAndOrderIsByUtf16Units) {
  // Ids of different types cannot be compared even when their text is equal; the mix-up is a
  // compile error.
  static_assert(!std::is_invocable_v<std::equal_to<>, OrgId, ProjectId>);
  // A bare string does not construct an OrgId, so text has to pass through a factory and its
  // check.
  static_assert(!std::is_constructible_v<OrgId, std::string>);
  EXPECT_EQ(OrgId::of("x"), OrgId::of("x"));
  EXPECT_NE(OrgId::of("x"), OrgId::of("y"));
  EXPECT_LT(TeamId::of("alpha"), TeamId::of("beta"));
  EXPECT_GT(DashboardId::of("b"), DashboardId::of("a"));
  EXPECT_LT(DashboardId::of("ab"), DashboardId::of("abc"));
  // U+FF5E sorts after U+1F600 by UTF-16 code units.
  EXPECT_GT(FileStoragePath::of("\xEF\xBD\x9E"), FileStoragePath::of("\xF0\x9F\x98\x80"));
  EXPECT_EQ(DashboardId::of("a").compareTo(DashboardId::of("a")), 0);
  // Equal values must hash alike for the repeated "x" to collapse, leaving two elements.
  std::unordered_set<OrgId, ValueHash> set = {OrgId::of("x"), OrgId::of("x"), OrgId::of("y")};
  EXPECT_EQ(set.size(), 2u);
}

// The long text has 1,048,576 characters. OrgId sets no upper limit and keeps them all, while
// DashboardName stops at 100.
TEST(Values, FactoriesSurviveHugeAndMalformedText) {
  const std::string huge(1 << 20, 'z');
  EXPECT_EQ(OrgId::of(huge).value().size(), huge.size());
  EXPECT_THROW(DashboardName::of(huge), InvalidArgument);
  // The literal below is split in two because "b" is a hex digit and would otherwise be read as
  // part of the \xFF escape.
  EXPECT_EQ(TeamId::of(huge + " x").value(), huge + "-x");
  // Invalid UTF-8 arrives already turned into U+FFFD; raw bytes are still handled.
  EXPECT_EQ(TeamId::of("a\xFF"
                       "b")
                .value(),
            "a-b");
  // The replacement character U+FFFD does not count as blank.
  EXPECT_EQ(CollectionId::of("\xEF\xBF\xBD").value(), "\xEF\xBF\xBD");
  // The first colon is at position 0, so the type is empty and the text is refused.
  EXPECT_THROW(Submitter::of(std::string(1 << 20, ':')), InvalidArgument);
}

// Equality and hash rest on the message alone. `what()` gives the bare message, while `toString()`
// wraps it in the type name and field.
TEST(ValidationException, IsAValueRecord) {
  const ValidationException e("broken");
  EXPECT_EQ(e, ValidationException("broken"));
  EXPECT_FALSE(e == ValidationException("other"));
  EXPECT_EQ(e.toString(), "ValidationException(error=broken)");
  EXPECT_STREQ(e.what(), "broken");
  EXPECT_EQ(std::hash<ValidationException>{}(e), std::hash<std::string>{}("broken"));
}

}  // namespace
}  // namespace ostrevane::port
