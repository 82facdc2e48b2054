/*
 * Builds the bundle's content from one random engine with a fixed seed. stageBundle drives it: it
 * seeds the engine, fills the word list, then makes, writes and hands on one attachment after
 * another, and the event lines last. The word list and the text builders share that engine by
 * reference, so a draw added, dropped or moved changes the content after it. The names of the
 * staged files come from a separate source and leave that sequence alone.
 */
#pragma once

// The input of the bundle benchmarks: 100,000 test-result events as JSON Lines and 200
// attachments of 1 MiB of mixed kinds, about 269 MB in all, the same bytes on every run.

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "adapter/production_randoms.hpp"
#include "data/bundle/bundle_metadata.hpp"

namespace ostrevane::bench {

constexpr int kEvents = 100000;
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 1 << 20;

// Holds a reference to the caller's engine, which must outlive it; filling the list and picking a
// word both advance that engine.
class Words {
 public:
  explicit Words(std::mt19937_64& random) : m_random(random) {
    static const char* const kSeed[] = {
        "the",      "test",   "build",      "module",  "request", "response", "cache",   "value",
        "error",    "user",   "connection", "timeout", "retry",   "service",  "started", "finished",
        "expected", "actual", "assert",     "failed",  "passed",  "skipped",  "thread",  "pool",
        "queue",    "config", "loaded",     "from",    "with",    "for",      "into",    "handler",
        "client",   "server", "session",    "token",   "commit",  "branch"};
    // The 38 real words go in first because next() favours low indexes: about 27 in 100 picks land
    // on them.
    for (const char* word : kSeed) {
      m_words.emplace_back(word);
    }
    std::uniform_int_distribution<int> length(3, 11);
    std::uniform_int_distribution<int> letter('a', 'z');
    while (m_words.size() < 2000) {
      std::string word(static_cast<std::size_t>(length(m_random)), 'a');
      for (char& c : word) {
        c = static_cast<char>(letter(m_random));
      }
      m_words.push_back(std::move(word));
    }
  }

  // Word frequencies fall off roughly as in natural text: a few words are most of the text.
  const std::string& next() {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
    // Cubing u, which is below 1, crowds the picks to the front and keeps the index inside the
    // list: of 2,000 words, u = 0.5 gives 250 and u = 0.9 gives 1458, so half the picks fall on
    // the first 250.
    const auto index = static_cast<std::size_t>(u * u * u * static_cast<double>(m_words.size()));
    return m_words[index];
  }

  std::string sentence(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        out += ' ';
      }
      out += next();
    }
    return out;
  }

 private:
  std::mt19937_64& m_random;
  std::vector<std::string> m_words;
};

inline std::string uuid(std::mt19937_64& random) {
  // Bits 12 to 15 become 4, the version digit of a random UUID (abcd turns into 4bcd); in the low
  // half the top two bits become 10, so its first group starts with 8, 9, a or b.
  const std::uint64_t high = (random() & 0xffffffffffff0fffULL) | 0x4000ULL;
  const std::uint64_t low = (random() & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xffff,
                     high & 0xffff, low >> 48, low & 0xffffffffffffULL);
}

// JSON Lines of test-result events, as the collection run stages them (CR LF line ends).
inline std::string eventLines(std::mt19937_64& random, Words& words) {
  static const char* const kStatus[] = {"successful", "successful", "successful", "failed",
                                        "skipped"};
  std::string out;
  out.reserve(static_cast<std::size_t>(kEvents) * 700);
  for (int i = 0; i < kEvents; ++i) {
    // Drawn once per event, so that the class, the suite and the report's file name agree within a
    // line.
    const std::string suite = fmt::format("com.example.{}.{}Test", words.next(), words.next());
    fmt::format_to(
        std::back_inserter(out),
        R"({{"type":"test-result","id":"{}","timestamp":{},"status":"{}","attributes":{{)"
        R"("test.name":"{} {}","test.class":"{}","test.suite":"{}","test.category":"case",)"
        R"("event.duration":"{}","collector.id":"junit","collector.source":"build/test-results/TEST-{}.xml",)"
        R"("event.relatedTo":"app: unit-tests","git.baseApiUrl":"https://api.github.com",)"
        R"("source.type":"github","source.url":"https://github.com/example/app/actions/runs/{}"}}}})"
        "\r\n",
        uuid(random), 1700000000000 + i * 37, kStatus[random() % 5], words.sentence(4), i, suite,
        suite, random() % 5000, suite, 9000000000 + random() % 1000);
  }
  return out;
}

// One of a few realistic attachment kinds: build logs, JUnit XML, JSON, or base64 of noise
// (an encoded screenshot), so that the whole set compresses about as real reports do.
inline std::string attachment(std::mt19937_64& random, Words& words, int index) {
  std::string out;
  out.reserve(kFileSize + 1024);
  // Of ten files in a row, 0 to 3 are logs, 4 and 5 JSON, 6 to 8 XML and 9 noise: 80, 40, 60 and
  // 20 of the 200. The test for 9 must come before the one for 6 and above.
  const int kind = index % 10;
  int line = 0;
  while (out.size() < kFileSize) {
    ++line;
    if (kind == 9) {
      static const char kAlphabet[] =
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      for (int i = 0; i < 76; ++i) {
        out += kAlphabet[random() % 64];
      }
      out += '\n';
    } else if (kind >= 6) {
      fmt::format_to(
          std::back_inserter(out),
          "  <testcase name=\"{} {}\" classname=\"com.example.{}.{}Test\" time=\"{}.{:03}\">\n"
          "    <system-out>{}</system-out>\n  </testcase>\n",
          words.sentence(3), line, words.next(), words.next(), random() % 10, random() % 1000,
          words.sentence(12));
    } else if (kind >= 4) {
      fmt::format_to(std::back_inserter(out),
                     R"({{"id":"{}","seq":{},"name":"{}","ok":{},"score":{}}})"
                     "\n",
                     uuid(random), line, words.sentence(5), random() % 2 ? "true" : "false",
                     random() % 100000);
    } else {
      fmt::format_to(std::back_inserter(out),
                     "2024-05-{:02} {:02}:{:02}:{:02}.{:03} {} [{}] {} - {} {}\n", 1 + line % 28,
                     line % 24, line % 60, (line * 7) % 60, random() % 1000,
                     random() % 7 ? "INFO " : "WARN ", words.next(), words.next(),
                     words.sentence(9), random() % 100000);
    }
  }
  // The loop stops after a whole line at or past the size; this cuts the excess, so the last line
  // or element may end in the middle.
  out.resize(kFileSize);
  return out;
}

// Stages the bundle's members in `staging` (the attachments, then the events), handing each
// member's bytes to `staged` as well, and returns the metadata that describes them.
inline data::BundleMetadata stageBundle(const std::filesystem::path& staging,
                                        const std::function<void(std::string)>& staged) {
  adapter::ProductionRandoms randoms;
  std::mt19937_64 random(42);
  Words words(random);
  const auto stage = [&](std::string content) {
    const auto location = data::BundleLocation::random(randoms);
    // The directory must exist already. The temporary stream closes at the end of this statement,
    // so the file is complete before `staged` runs, and the bytes are written before they are
    // moved away.
    std::ofstream(staging / location.toString(), std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    staged(std::move(content));
    return location;
  };
  std::vector<data::BundleFile> files;
  for (int i = 0; i < kFiles; ++i) {
    // Braces evaluate their items from left to right, so the id is drawn before the attachment's
    // content; parentheses would not fix that order.
    files.push_back(data::BundleFile{data::DataEventId::parse(uuid(random)),
                                     stage(attachment(random, words, i)),
                                     fmt::format("report-{}.txt", i),
                                     fmt::format("/build/reports/report-{}.txt", i), "text/plain"});
  }
  const auto events = stage(eventLines(random, words));
  return data::BundleMetadata{events, std::move(files)};
}

}  // namespace ostrevane::bench
