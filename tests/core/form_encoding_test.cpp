#include "core/form_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrevane::core {
namespace {

TEST(FormEncoding, EncodesAsFormsDo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"AZaz09-._*", "AZaz09-._*"},
      {"a:b", "a%3Ab"},
      {"refs/heads/main", "refs%2Fheads%2Fmain"},
      {"two words", "two+words"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"~user", "%7Euser"},
      {"a+b&c=d%e", "a%2Bb%26c%3Dd%25e"},
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},
      {"bad\xFF", "bad%EF%BF%BD"},  // malformed UTF-8 is U+FFFD
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(formEncode(text), encoded) << text;
  }
}

TEST(FormEncoding, DecodesAndKeepsAStrayPercent) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a%3Ab+c", "a:b c"}, {"caf%c3%a9", "caf\xC3\xA9"}, {"100%", "100%"},
      {"%zz%4", "%zz%4"},   {"%FF", "\xEF\xBF\xBD"},
  };
  for (const auto& [text, decoded] : cases) {
    EXPECT_EQ(formDecode(text), decoded) << text;
  }
}

TEST(FormEncoding, ParsesAndWritesBackQueryPairs) {
  const std::vector<QueryPair> pairs = parseQuery("a=1&flag&b=x%2By+z&&c==d");
  const std::vector<QueryPair> expected = {
      {"a", "1"}, {"flag", std::nullopt}, {"b", "x+y z"}, {"", std::nullopt}, {"c", "=d"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(formatQuery(pairs), "a=1&flag&b=x%2By+z&&c=%3Dd");
  EXPECT_TRUE(parseQuery("").empty());
}

}  // namespace
}  // namespace ostrevane::core
