/*
 * Checks the built-in table of media types and the lookup built on it. The resource tests read the
 * table with a simple reader of their own, so its counts, order and repeated keys are pinned apart
 * from the loader. The other tests go through MimeTypes: the map it builds, the content type it
 * gives for a file name, the errors of its loader and the instance that concurrent callers share.
 * A change to the table may need new numbers or keys in several tests at once.
 */
#include "core/mime_types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/built_in_resources.hpp"
#include "printable.hpp"

namespace ostrevane::core {
namespace {

struct ResourceLine {
  std::string text;
  std::string mediaType;
  std::vector<std::string> extensions;  // as written
};

// Reads the built-in table the plain way: LF-ended lines, media type, TAB column,
// extensions separated by single blanks.
std::vector<ResourceLine> resourceLines() {
  const auto resource = builtInResource(kMimeTypesResourceName);
  // The ASSERT macros cannot be used in a function that returns a value, so a missing resource is
  // recorded here and the function goes on with empty text and returns no lines.
  EXPECT_TRUE(resource.has_value());
  std::vector<ResourceLine> lines;
  std::string_view rest = resource.value_or("");
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "the last line ends with LF";
    ResourceLine line;
    line.text = std::string(rest.substr(0, end));
    // Without a final LF the whole rest has just been taken as a line, so all of it is dropped;
    // npos + 1 would wrap to 0 and the loop would never advance.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const std::size_t firstTab = line.text.find('\t');
    const std::size_t lastTab = line.text.rfind('\t');
    line.mediaType = line.text.substr(0, firstTab);
    // The list starts after the last tab, because the column before it may hold several tabs and
    // blanks.
    std::string list = line.text.substr(lastTab + 1);
    for (std::size_t start = 0;;) {
      const std::size_t blank = list.find(' ', start);
      // For "mpeg mpg" the first pass takes 4 characters and moves start to 5; then find gives
      // npos, and substr cuts the huge length down to the remaining "mpg". A doubled or trailing
      // blank would give an empty extension, which the count test reports.
      line.extensions.push_back(list.substr(start, blank - start));
      if (blank == std::string::npos) {
        break;
      }
      start = blank + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

TEST(MimeTypesResource, HasTheCountsOfTheTable) {
  const auto lines = resourceLines();
  EXPECT_EQ(lines.size(), 754u);

  std::set<std::string> mediaTypes;
  std::size_t entries = 0;
  std::set<std::string> keys;
  for (const auto& line : lines) {
    mediaTypes.insert(line.mediaType);
    entries += line.extensions.size();
    for (const auto& extension : line.extensions) {
      EXPECT_FALSE(extension.empty()) << line.text;
      keys.insert(lower(extension));
    }
    for (const char c : line.text) {
      EXPECT_TRUE(c == '\t' || (c >= 0x20 && c < 0x7f)) << "ASCII only: " << line.text;
    }
  }
  // One fewer than the lines, so exactly one media type has two lines. Likewise 979 entries
  // against 962 keys leave 17 repeats, which are the 17 keys of the repeated-key test, each found
  // twice.
  EXPECT_EQ(mediaTypes.size(), 753u);
  EXPECT_EQ(entries, 979u);
  EXPECT_EQ(keys.size(), 962u);
  EXPECT_EQ(MimeTypes::loadStandard().size(), 962u);
}

TEST(MimeTypesResource, GroupsTopLevelTypesInOrderAndSortsWithinEach) {
  const auto lines = resourceLines();
  const std::vector<std::pair<std::string, std::size_t>> expectedGroups = {
      {"application", 591}, {"audio", 34}, {"image", 46},
      {"message", 1},       {"text", 43},  {"video", 39}};
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const auto& line : lines) {
    const std::string top = line.mediaType.substr(0, line.mediaType.find('/'));
    // A group opens whenever the top-level type changes, so a type that came back later would form
    // a second group and break the comparison. The expected sizes add up to 754.
    if (groups.empty() || groups.back().first != top) {
      groups.emplace_back(top, 0);
    }
    ++groups.back().second;
  }
  EXPECT_EQ(groups, expectedGroups);

  // Sorted within each group, except that application/yang comes before application/yaml.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& before = lines[i - 1].mediaType;
    const std::string& after = lines[i].mediaType;
    if (before.substr(0, before.find('/')) != after.substr(0, after.find('/'))) {
      continue;
    }
    // In byte order yaml sorts first, as 'm' is less than 'n', so this pair would fail the check
    // below.
    if (before == "application/yang" && after == "application/yaml") {
      continue;
    }
    // Equal neighbours pass, as one media type has two lines. The index counts from 0, so i + 1 is
    // the number of the later line.
    EXPECT_LE(before, after) << "line " << i + 1;
  }
  const auto position = [&](const std::string& type) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const auto& l) { return l.mediaType == type; }) -
           lines.begin();
  };
  // Pins the exception to two adjacent lines; the skip in the loop alone would also accept a table
  // without the pair.
  EXPECT_EQ(position("application/yang") + 1, position("application/yaml"));
}

TEST(MimeTypesResource, PadsOneLineWithBlanksBetweenTabs) {
  std::vector<std::string> padded;
  for (const auto& line : resourceLines()) {
    const std::string column =
        line.text.substr(line.mediaType.size(), line.text.rfind('\t') + 1 - line.mediaType.size());
    if (column.find(' ') != std::string::npos) {
      padded.push_back(line.text);
    }
  }
  ASSERT_EQ(padded.size(), 1u);
  EXPECT_EQ(padded[0], "audio/x-mpeg\t            \tmpeg mpg");
}

TEST(MimeTypesResource, RepeatedKeysStandOnTheLinesTheTableNames) {
  std::map<std::string, std::vector<std::string>> linesOfKey;  // lower-cased key -> media types
  for (const auto& line : resourceLines()) {
    for (const auto& extension : line.extensions) {
      // Each occurrence is added, even within one line, so a type that lists a key twice appears
      // twice. The vectors keep file order, so the last type is the one that wins in the loaded
      // map.
      linesOfKey[lower(extension)].push_back(line.mediaType);
    }
  }
  const std::map<std::string, std::vector<std::string>> expected = {
      {"aifc", {"audio/x-aifc", "audio/x-aiff"}},
      {"mpeg", {"audio/x-mpeg", "video/mpeg"}},
      {"mpg", {"audio/x-mpeg", "video/mpeg"}},
      {"pkg", {"application/octet-stream", "text/x-asm"}},
      {"roff", {"application/x-troff", "text/troff"}},
      {"t", {"application/x-troff", "text/troff"}},
      {"tr", {"application/x-troff", "text/troff"}},
      {"sub", {"image/vnd.dvb.subtitle", "text/vnd.dvb.subtitle"}},
      {"wmz", {"application/x-ms-wmz", "application/x-msmetafile"}},
      {"texi", {"application/x-texinfo", "application/x-texinfo"}},
      {"texinfo", {"application/x-texinfo", "application/x-texinfo"}},
      {"gif", {"image/gif", "image/gif"}},
      {"jpg", {"image/jpeg", "image/jpeg"}},
      {"htm", {"text/html", "text/html"}},
      {"html", {"text/html", "text/html"}},
      {"text", {"text/plain", "text/plain"}},
      {"txt", {"text/plain", "text/plain"}},
  };
  std::map<std::string, std::vector<std::string>> repeated;
  for (const auto& [key, types] : linesOfKey) {
    if (types.size() > 1) {
      repeated.emplace(key, types);
    }
  }
  EXPECT_EQ(repeated, expected);
}

TEST(MimeTypesStandard, MapsTheKeysThatBuildsHandIn) {
  const auto& map = MimeTypes::standardTypes().extensions();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"json", "application/json"},
      {"xml", "application/xml"},
      {"yaml", "application/yaml"},
      {"yml", "application/yaml"},
      {"md", "text/markdown"},
      {"markdown", "text/markdown"},
      {"csv", "text/csv"},
      {"log", "text/plain"},
      {"txt", "text/plain"},
      {"text", "text/plain"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"zip", "application/zip"},
      {"pdf", "application/pdf"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"jpg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"js", "application/javascript"},
      {"css", "text/css"},
      {"a", "application/dssc+xml"},
      // The last line of a repeated key wins.
      {"aifc", "audio/x-aiff"},
      {"mpeg", "video/mpeg"},
      {"mpg", "video/mpeg"},
      {"pkg", "text/x-asm"},
      {"roff", "text/troff"},
      {"t", "text/troff"},
      {"tr", "text/troff"},
      {"sub", "text/vnd.dvb.subtitle"},
      {"wmz", "application/x-msmetafile"},
      {"texi", "application/x-texinfo"},
      {"texinfo", "application/x-texinfo"},
  };
  for (const auto& [key, type] : expected) {
    const auto found = map.find(key);
    ASSERT_NE(found, map.end()) << key;
    EXPECT_EQ(found->second, type) << key;
  }
  // GIF is absent because the keys are lower-cased. A caller who searches the map directly must
  // lower-case first, while forFile does so itself, as report.JSON below shows.
  for (const std::string key : {"gz", "tgz", "ndjson", "jsonl", "bashrc", "GIF", ""}) {
    EXPECT_EQ(map.count(key), 0u) << key;
  }
}

struct ForFileCase {
  std::string name;
  std::string contentType;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForFileCase. Inside ostrevane::core, plain "testing" means the nested namespace that holds
// printable, which is why GoogleTest's own names need the leading colons.
void PrintTo(const ForFileCase& c, std::ostream* os) {
  *os << '"' << testing::printable(c.name) << '"';
}

class MimeTypesForFile : public ::testing::TestWithParam<ForFileCase> {};

// The cases show the order of decisions. A name ending in .openapi or .oas plus a JSON or YAML
// extension gets the OpenAPI type; otherwise the text after the last dot is lower-cased and looked
// up, and a missing or unknown extension gives application/octet-stream. So archive.tar.gz is
// looked up as gz, which the table lacks.
TEST_P(MimeTypesForFile, GivesTheContentType) {
  EXPECT_EQ(MimeTypes::standardTypes().forFile(GetParam().name), GetParam().contentType);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MimeTypesForFile,
    ::testing::Values(
        ForFileCase{"report.JSON", "application/json"},
        ForFileCase{"TEST-suite.xml", "application/xml"},
        ForFileCase{"service.OpenAPI.YAML", "application/vnd.openapi.spec"},
        ForFileCase{".openapi.json", "application/vnd.openapi.spec"},
        ForFileCase{"api.oas.yml", "application/vnd.openapi.spec"},
        ForFileCase{"openapi.json", "application/json"},  // no dot before "openapi"
        ForFileCase{"api.oas.json.bak", "application/octet-stream"},
        ForFileCase{"api.oas.json ", "application/vnd.openapi.spec"},  // the OpenAPI test trims
        ForFileCase{" \tapi.openapi.yaml\n", "application/vnd.openapi.spec"},
        ForFileCase{"data.json ", "application/octet-stream"},    // the extension keeps the blank
        ForFileCase{"line\nbreak.oas.json", "application/json"},  // "." matches no line break
        ForFileCase{"Makefile", "application/octet-stream"},
        ForFileCase{"notes.", "application/octet-stream"},
        ForFileCase{".bashrc", "application/octet-stream"},
        ForFileCase{"archive.tar.gz", "application/octet-stream"},
        ForFileCase{"movie.MPG", "video/mpeg"}, ForFileCase{"installer.pkg", "text/x-asm"},
        ForFileCase{"lib.a", "application/dssc+xml"}, ForFileCase{"photo.JPG", "image/jpeg"},
        ForFileCase{"docs.old/readme", "application/octet-stream"},
        ForFileCase{"map.\xE2\x84\xAAMZ",
                    "application/vnd.google-earth.kmz"},  // KELVIN SIGN lower-cases to k
        ForFileCase{"caf\xC3\xA9.txt", "text/plain"}, ForFileCase{"", "application/octet-stream"}));

struct MalformedCase {
  std::string text;
  std::string message;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << testing::printable(c.message); }

class MimeTypesLoadMalformed : public ::testing::TestWithParam<MalformedCase> {};

// The message quotes the line without its terminator, and one bad line fails the load even between
// good ones. In the fourth case the second tab follows an extension, so it is not padding between
// type and list.
TEST_P(MimeTypesLoadMalformed, NamesTheWholeLine) {
  try {
    MimeTypes::load(GetParam().text);
    FAIL() << "loaded";
  } catch (const MimeTypesError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MimeTypesLoadMalformed,
    ::testing::Values(
        MalformedCase{"text/plain\ttxt\n\nimage/png\tpng\n", "mime.types file is malformed []"},
        MalformedCase{"text/plain\n", "mime.types file is malformed [text/plain]"},
        MalformedCase{"text/plain\t \t\n", "mime.types file is malformed [text/plain\t \t]"},
        MalformedCase{"a/b\tx\ty\n", "mime.types file is malformed [a/b\tx\ty]"},
        MalformedCase{"a/b\tx\r\n  \r\n", "mime.types file is malformed [  ]"}));

TEST(MimeTypesLoad, ReadsLinesEndedByLfCrOrCrLfAndTheLastPairWins) {
  // The CR after "log" ends a line by itself, while CR LF counts as one end; taken as two, it
  // would leave an empty line, which is malformed. The type keeps its case but keys are
  // lower-cased, so Png and png are one key and image/png replaces image/x.
  const auto map = MimeTypes::load("Text/Plain\t\t  \tTXT log\rimage/x\tPng\r\nimage/png\t png \n");
  const MimeTypes::ExtensionMap expected = {
      {"txt", "Text/Plain"}, {"log", "Text/Plain"}, {"png", "image/png"}};
  EXPECT_EQ(map, expected);
  EXPECT_TRUE(MimeTypes::load("").empty());
}

TEST(MimeTypesLoad, AMissingResourceFailsWithoutMessage) {
  try {
    // An absent resource is an error, whereas empty text loads as an empty map.
    MimeTypes::load(std::nullopt);
    FAIL() << "loaded";
  } catch (const MimeTypesError& error) {
    EXPECT_STREQ(error.what(), "");
  }
}

TEST(MimeTypesStandard, ConcurrentFirstCallersShareOneInstance) {
  // The vector has its full size before the threads start and each thread writes its own slot, so
  // no lock is needed. The joins must come before the reads.
  std::vector<const MimeTypes*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &MimeTypes::standardTypes(); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto* instance : seen) {
    EXPECT_EQ(instance, seen.front());
  }
  EXPECT_EQ(seen.front(), &MimeTypes::standardTypes());
}

}  // namespace
}  // namespace ostrevane::core
