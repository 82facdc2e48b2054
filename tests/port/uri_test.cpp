#include "port/uri.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/error_kinds.hpp"

namespace ostrevane::port {
namespace {

using Components = Uri::Components;
using std::nullopt;

struct SplitCase {
  std::string text;
  Components components;
  std::string written;
};

TEST(Uri, SplitsIntoComponentsAndRecomposes) {
  const std::vector<SplitCase> cases = {
      {"https://user:pw@api.example.com:8443/v1/x?a=1&b#frag",
       {"https", "user:pw", "api.example.com", 8443, "/v1/x", "a=1&b", "frag"},
       "https://user:pw@api.example.com:8443/v1/x?a=1&b#frag"},
      {"https://api.example.com",
       {"https", nullopt, "api.example.com", nullopt, "", nullopt, nullopt},
       "https://api.example.com"},
      {"http://h:0080/", {"http", nullopt, "h", 80, "/", nullopt, nullopt}, "http://h:80/"},
      {"", {nullopt, nullopt, nullopt, nullopt, "", nullopt, nullopt}, ""},
      {"relative/path?q",
       {nullopt, nullopt, nullopt, nullopt, "relative/path", "q", nullopt},
       "relative/path?q"},
      {"mailto:someone@example.com",
       {"mailto", nullopt, nullopt, nullopt, "someone@example.com", nullopt, nullopt},
       "mailto:someone@example.com"},
      // Empty query and fragment are not written back.
      {"http://h/p?#", {"http", nullopt, "h", nullopt, "/p", "", ""}, "http://h/p"},
      // An empty authority is not written, so "file:///x" comes back as "file:/x".
      {"file:///x", {"file", nullopt, nullopt, nullopt, "/x", nullopt, nullopt}, "file:/x"},
      // A path that begins with "//" keeps an empty authority before it, so that the text
      // reads back as the same path.
      {"https:////:x",
       {"https", nullopt, nullopt, nullopt, "//:x", nullopt, nullopt},
       "https:////:x"},
      {"////h/p", {nullopt, nullopt, nullopt, nullopt, "//h/p", nullopt, nullopt}, "////h/p"},
      // A blank authority is not read.
      {"http:// /x", {"http", nullopt, nullopt, nullopt, "/x", nullopt, nullopt}, "http:/x"},
      // A host may hold "@" when the text after the first "@" is no host.
      {"//@h", {nullopt, nullopt, "@h", nullopt, "", nullopt, nullopt}, "//@h"},
      {"//a@b@c", {nullopt, "a", "b@c", nullopt, "", nullopt, nullopt}, "//a@b@c"},
      {"//u@:1", {nullopt, nullopt, "u@", 1, "", nullopt, nullopt}, "//u@:1"},
      {"//u@h:1", {nullopt, "u", "h", 1, "", nullopt, nullopt}, "//u@h:1"},
      {"//h:2147483647",
       {nullopt, nullopt, "h", 2147483647, "", nullopt, nullopt},
       "//h:2147483647"},
      // Line breaks are fine outside the fragment.
      {"a\nb?c\nd", {nullopt, nullopt, nullopt, nullopt, "a\nb", "c\nd", nullopt}, "a\nb?c\nd"},
      {"x:#frag ment", {"x", nullopt, nullopt, nullopt, "", nullopt, "frag ment"}, "x:#frag ment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Uri uri = Uri::of(c.text);
    EXPECT_EQ(uri.components(), c.components);
    EXPECT_EQ(uri.toString(), c.written);
    EXPECT_EQ(Uri::of(uri.toString()).toString(), c.written);  // reads back
  }
}

TEST(Uri, ComposedComponentsGetTheSlashBeforeTheirPath) {
  EXPECT_EQ(Uri(Components{"https", nullopt, "h", nullopt, "v1", "q", nullopt}).toString(),
            "https://h/v1?q");
  EXPECT_EQ(Uri(Components{" ", nullopt, nullopt, nullopt, "p", " ", " "}).toString(), "p");
}

struct FailureCase {
  std::string text;
  std::string message;
};

TEST(Uri, RejectsTextThatDoesNotFit) {
  const std::vector<FailureCase> cases = {
      {"http://h/#a\nb", "Invalid Uri: http://h/#a\nb"},
      {"#\r", "Invalid Uri: #\r"},
      {"#\xE2\x80\xA8", "Invalid Uri: #\xE2\x80\xA8"},
      {"#\xC2\x85", "Invalid Uri: #\xC2\x85"},
      {"http://h:x/p", "Invalid authority: h:x"},
      {"http://h:/p", "Invalid authority: h:"},
      {"http://:80", "Invalid authority: :80"},
      {"http://[::1]:8080/", "Invalid authority: [::1]:8080"},
      {"http://h:1:2", "Invalid authority: h:1:2"},
      {"http://h:\xD9\xA1", "Invalid authority: h:\xD9\xA1"},  // only ASCII digits are a port
      // Ports beyond 32 bits fail instead of falling back to the default port.
      {"https://h:2147483648/v1", "Invalid authority: h:2147483648"},
      {"https://h:99999999999999999999999/", "Invalid authority: h:99999999999999999999999"},
      // User information never shows in a message: it may hold a password.
      {"https://user:secret@h:99999999999/", "Invalid authority: ***@h:99999999999"},
      {"https://a@b:secret@h:x/", "Invalid authority: ***@h:x"},
      {"https://user:secret@h/#a\nb", "Invalid Uri: https://***@h/#a\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Uri::of(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.kindName(), "ostrevane.core.InvalidArgument");
    }
  }
}

TEST(Uri, EqualityIsOverComponents) {
  EXPECT_EQ(Uri::of("http://h:80/p"), Uri::of("http://h:080/p"));
  EXPECT_NE(Uri::of("http://h/p"), Uri::of("http://h/p?"));
}

}  // namespace
}  // namespace ostrevane::port
