#include "cli/files/glob_pattern.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ostrevane::cli::files {
namespace {

struct MatchCase {
  const char* pattern;
  const char* path;
  bool expected;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << '"' << c.pattern << "\" vs \"" << c.path << "\" -> "
       << (c.expected ? "match" : "no match");
}

class GlobMatch : public ::testing::TestWithParam<MatchCase> {};

// The text read in pieces cut before and after every "/", as the file walk reads a path.
bool matchesInPieces(const GlobPattern& pattern, std::string_view path) {
  GlobPattern::Progress progress = pattern.begin();
  for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
    progress = pattern.advance(pattern.advance(progress, path.substr(0, slash)), "/");
    path.remove_prefix(slash + 1);
  }
  return pattern.matchesFrom(progress, path);
}

TEST_P(GlobMatch, MatchesTheWholePath) {
  const auto& c = GetParam();
  GlobPattern pattern(c.pattern);
  EXPECT_EQ(pattern.matches(c.path), c.expected);
  EXPECT_EQ(matchesInPieces(pattern, c.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stars, GlobMatch,
    ::testing::Values(
        MatchCase{"*.xml", "a.xml", true}, MatchCase{"*.xml", "dir/a.xml", false},
        MatchCase{"*.xml", "a.xml.bak", false}, MatchCase{"*", "", true},
        MatchCase{"*", "/", false}, MatchCase{"**", "", true}, MatchCase{"**", "a/b/c", true},
        MatchCase{"a/**", "a/", true}, MatchCase{"a/**", "a", false}, MatchCase{"***", "a/b", true},
        MatchCase{"**/*.md", "./x/y.md", true}, MatchCase{"**/*.md", "y.md", false},
        MatchCase{"*/b", "a/b", true}, MatchCase{"*/b", "a/x/b", false},
        // No backtracking blow-up on many stars.
        MatchCase{"*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        MatchCase{"**a**a**a**a**a**b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true}));

// The walk paths under the root "./" all begin with "." and a separator.
INSTANTIATE_TEST_SUITE_P(
    WalkPaths, GlobMatch,
    ::testing::Values(MatchCase{"**/TEST-*.xml", "./build/test-results/TEST-a.xml", true},
                      MatchCase{"**/TEST-*.xml", "./TEST-a.xml", true},
                      MatchCase{"**/TEST-*.xml", "TEST-a.xml", false},
                      MatchCase{"**/TEST-*.xml", "./test-a.xml", false},
                      MatchCase{"**/TEST-*.xml", "./TEST-a.XML", false},
                      MatchCase{"/node_modules", "./node_modules", false},
                      MatchCase{"node_modules", "./node_modules", false},
                      MatchCase{"**/node_modules", "./node_modules", true},
                      MatchCase{"./node_modules", "./node_modules", true},
                      MatchCase{"**/node_modules", "./a/node_modules/b", false},
                      MatchCase{".", ".", true}, MatchCase{"*", ".", true},
                      MatchCase{"**", ".", true}));

INSTANTIATE_TEST_SUITE_P(
    SingleCharacters, GlobMatch,
    ::testing::Values(MatchCase{"?", "a", true}, MatchCase{"?", "/", false},
                      MatchCase{"?", "", false}, MatchCase{"?", "ab", false},
                      MatchCase{"?", "\xC3\xA9", true},  // one code point, two bytes
                      MatchCase{"??", "\xC3\xA9", false},
                      MatchCase{"?", "\xF0\x9F\x98\x80", true},  // beyond U+FFFF
                      MatchCase{"\xC3\xA4*",
                                "\xC3\xA4"
                                "b",
                                true},
                      MatchCase{"a?c", "abc", true}, MatchCase{"a?c", "a/c", false}));

INSTANTIATE_TEST_SUITE_P(
    BracketExpressions, GlobMatch,
    ::testing::Values(MatchCase{"[abc]", "b", true}, MatchCase{"[abc]", "d", false},
                      MatchCase{"[a-c]x", "bx", true}, MatchCase{"[a-c]x", "dx", false},
                      MatchCase{"[a-cx-z]", "y", true}, MatchCase{"[!a-c]", "d", true},
                      MatchCase{"[!a-c]", "b", false}, MatchCase{"[!a-c]", "/", false},
                      MatchCase{"[-a]", "-", true}, MatchCase{"[!-a]", "-", false},
                      MatchCase{"[!-a]", "b", true}, MatchCase{"[a-]", "-", true},
                      MatchCase{"[a-]", "a", true}, MatchCase{"[^a]", "^", true},
                      MatchCase{"[^a]", "b", false}, MatchCase{"[a^]", "^", true},
                      MatchCase{"[*?{,}]", "{", true}, MatchCase{"[*?{,}]", "x", false},
                      MatchCase{"[\\]", "\\", true}, MatchCase{"[[]", "[", true},
                      MatchCase{"[a]]", "a]", true}, MatchCase{"[A-Z]", "a", false},
                      MatchCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
                      MatchCase{"[ab]", "ab", false}));

INSTANTIATE_TEST_SUITE_P(
    Groups, GlobMatch,
    ::testing::Values(MatchCase{"{a,b}", "a", true}, MatchCase{"{a,b}", "c", false},
                      MatchCase{"*.{xml,json}", "r.json", true},
                      MatchCase{"*.{xml,json}", "r.txt", false}, MatchCase{"{,x}y", "y", true},
                      MatchCase{"{,x}y", "xy", true}, MatchCase{"{src/*,test}", "src/a", true},
                      MatchCase{"{src/*,test}", "src/a/b", false},
                      MatchCase{"{src/**,test}", "src/a/b", true},
                      MatchCase{"{[ab],c*}.md", "b.md", true},
                      MatchCase{"{[ab],c*}.md", "cat.md", true}, MatchCase{"{}", "", true},
                      MatchCase{"{a,b}{c,d}", "bd", true}, MatchCase{"a}", "a}", true},
                      MatchCase{"a,b", "a,b", true}));

INSTANTIATE_TEST_SUITE_P(Escapes, GlobMatch,
                         ::testing::Values(MatchCase{"\\*", "*", true},
                                           MatchCase{"\\*", "a", false},
                                           MatchCase{"\\a", "a", true}, MatchCase{"\\?", "?", true},
                                           MatchCase{"\\{a,b\\}", "{a,b}", true},
                                           MatchCase{"\\[a]", "[a]", true},
                                           MatchCase{"\\\\", "\\", true}));

TEST(GlobPattern, LongPatternsMatchLikeShortOnes) {
  // Longer than the 64 and 256 states that fit one or four machine words.
  for (std::size_t length : {40u, 100u, 400u}) {
    const std::string a(length, 'a');
    const std::string b(length, 'b');
    GlobPattern pattern(a + "*{x,\xC3\xA9}?" + b);
    EXPECT_TRUE(pattern.matches(a + "zzx-" + b)) << length;
    EXPECT_TRUE(pattern.matches(a + "\xC3\xA9\xC3\xA9" + b)) << length;
    EXPECT_FALSE(pattern.matches(a + "zzx-" + b.substr(1))) << length;
    EXPECT_FALSE(pattern.matches(a + "z/x-" + b)) << length;
    GlobPattern directories(a + "/**/x?/" + b);
    EXPECT_TRUE(matchesInPieces(directories, a + "/c/d/x\xC3\xA9/" + b)) << length;
    EXPECT_FALSE(matchesInPieces(directories, a + "/c/d/x/" + b)) << length;
  }
}

TEST(GlobPattern, ProgressIsDeadOnceNoContinuationCanMatch) {
  GlobPattern pattern("./build/**/TEST-*.xml");
  EXPECT_FALSE(pattern.advance(pattern.begin(), "./build/").dead());
  GlobPattern::Progress elsewhere = pattern.advance(pattern.begin(), "./src/");
  EXPECT_TRUE(elsewhere.dead());
  EXPECT_TRUE(pattern.advance(elsewhere, "build/TEST-a.xml").dead());
  EXPECT_FALSE(pattern.matchesFrom(elsewhere, "build/TEST-a.xml"));
}

class GlobError : public ::testing::TestWithParam<const char*> {};

TEST_P(GlobError, IsRejectedWhenCompiled) {
  try {
    GlobPattern pattern(GetParam());
    ADD_FAILURE() << "compiled " << GetParam();
  } catch (const InvalidGlobPattern& error) {
    EXPECT_NE(std::string(error.what()).find(std::string("\"") + GetParam() + "\""),
              std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Malformed, GlobError,
                         ::testing::Values("abc\\", "[abc", "[a-", "[a/b]", "{a,{b}}", "{a,b",
                                           "[b-a]", "[a-c-e]", "[--a]", "[^-a]", "[]", "[!]"));

TEST(GlobPattern, NamesTheProblemAndWhere) {
  try {
    GlobPattern pattern("src/{a,b");
    FAIL();
  } catch (const InvalidGlobPattern& error) {
    EXPECT_STREQ(error.what(), "Missing '}' near index 8 in glob pattern \"src/{a,b\"");
  }
  try {
    GlobPattern pattern("x[a/b]");
    FAIL();
  } catch (const InvalidGlobPattern& error) {
    EXPECT_STREQ(error.what(),
                 "Explicit 'name separator' in class near index 3 in glob pattern \"x[a/b]\"");
  }
}

}  // namespace
}  // namespace ostrevane::cli::files
