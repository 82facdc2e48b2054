// Reading a JSON Lines file of 100,000 event-like objects, one line at a time, through the
// pull reader (every token consumed) and through a generated record adapter, next to
// Boost.JSON's own parse of the same lines. Throughput is in bytes of the file per second.
#include <benchmark/benchmark.h>

#include <boost/json/parse.hpp>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/json_codec.hpp"

namespace {

using namespace ostrevane::util;

constexpr std::size_t kEvents = 100'000;

// One draw per hex digit, with hyphens before digits 8, 12, 16 and 20: the 8-4-4-4-12 shape, 36
// characters, without the version bits of a real UUID.
std::string uuid(std::mt19937_64& random) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) {
      text += '-';
    }
    text += kHex[random() % 16];
  }
  return text;
}

// The file's text and where each line starts and ends.
struct EventFile {
  std::string text;
  // Views into `text` without the CR LF. They hold only as long as that string's buffer does, so
  // `text` must not change once they are set.
  std::vector<std::string_view> lines;
};

// Built once, on the first call, and shared by the benchmarks here; they call it before their
// timed loops, so building the text is not measured.
const EventFile& eventFile() {
  static const EventFile file = [] {
    EventFile f;
    std::mt19937_64 random(42);
    const char* statuses[] = {"successful", "failed", "skipped"};
    for (std::size_t i = 0; i < kEvents; ++i) {
      std::string line = R"({"type":"test-result","id":")" + uuid(random) + R"(","timestamp":)" +
                         std::to_string(1'700'000'000'000 + i * 37) + R"(,"status":")" +
                         statuses[random() % 3] + R"(",)";
      // One event in ten, from the first on, carries an attachment, so a record must cope with the
      // key being absent. The piece before and this one end in a comma because the attributes
      // always follow.
      if (i % 10 == 0) {
        line += R"("attachments":[{"name":"output-)" + std::to_string(i) +
                R"(.txt","path":"/tmp/ostrevane-attachments/)" + uuid(random) +
                R"(","contentType":"text/plain"}],)";
      }
      line += R"("attributes":{"collector.id":"junit","test.category":"test-case",)"
              R"("test.suite":"com.example.service.OrderServiceTest",)"
              R"("test.name":"placesOrder\u0020)" +
              std::to_string(i) + R"(","test.duration":")" + std::to_string(random() % 5000) +
              R"(","git.basePublicUrl":"https://github.com","source.type":"GitHubAction",)"
              R"("build.stage":"unit tests \"fast\" path"}})";
      f.text += line;
      f.text += "\r\n";
    }
    // The lines are cut in a second pass because `text` may move its buffer while it grows, which
    // would leave earlier views dangling. Each line ends in CR LF, so the search finds an end
    // every time.
    std::size_t start = 0;
    while (start < f.text.size()) {
      const std::size_t end = f.text.find("\r\n", start);
      f.lines.emplace_back(f.text.data() + start, end - start);
      start = end + 2;
    }
    // If this moves `f`, the text is far too long to sit inside the string object, so its heap
    // buffer goes along and the views stay valid.
    return f;
  }();
  return file;
}

// Reads one document to its end and returns the number of tokens, the end included: {"a":1} gives
// 5. Each case must consume what peek reported, or the loop would not end.
std::size_t walk(JsonReader& reader) {
  std::size_t tokens = 0;
  while (true) {
    ++tokens;
    switch (reader.peek()) {
      case JsonToken::BeginArray:
        reader.beginArray();
        break;
      case JsonToken::EndArray:
        reader.endArray();
        break;
      case JsonToken::BeginObject:
        reader.beginObject();
        break;
      case JsonToken::EndObject:
        reader.endObject();
        break;
      case JsonToken::Name:
        benchmark::DoNotOptimize(reader.nextName());
        break;
      case JsonToken::String:
        benchmark::DoNotOptimize(reader.nextString());
        break;
      case JsonToken::Number:
        // The timestamp is the one number in these lines and is whole, so reading numbers as long
        // is enough.
        benchmark::DoNotOptimize(reader.nextLong());
        break;
      case JsonToken::Boolean:
        benchmark::DoNotOptimize(reader.nextBoolean());
        break;
      case JsonToken::Null:
        reader.nextNull();
        break;
      case JsonToken::EndDocument:
        reader.endDocument();
        return tokens;
    }
  }
}

void BM_PullReader(benchmark::State& state) {
  const EventFile& file = eventFile();
  for (auto _ : state) {
    std::size_t tokens = 0;
    for (std::string_view line : file.lines) {
      // Each line is a document of its own and needs a fresh reader.
      JsonReader reader(line);
      tokens += walk(reader);
    }
    benchmark::DoNotOptimize(tokens);
  }
  // Counts the CR LF too, 200,000 bytes a pass that the parsers never see; the other benchmarks
  // count the same way, so the rates compare.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}
BENCHMARK(BM_PullReader)->Unit(benchmark::kMillisecond);

void BM_BoostJsonParse(benchmark::State& state) {
  const EventFile& file = eventFile();
  for (auto _ : state) {
    for (std::string_view line : file.lines) {
      // Builds a full value tree and frees it again within the timed loop, while the pull reader
      // above keeps no tree.
      benchmark::DoNotOptimize(boost::json::parse(line));
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}
BENCHMARK(BM_BoostJsonParse)->Unit(benchmark::kMillisecond);

enum class Status { running, successful, failed, skipped };

constexpr auto jsonConstants(Status) {
  using enum Status;
  return constants<Status>(
      {{running, "running"}, {successful, "successful"}, {failed, "failed"}, {skipped, "skipped"}});
}

struct Attachment {
  std::string name;
  std::string path;
  std::string contentType;
  static constexpr auto jsonMembers() {
    return std::tuple{member("name", &Attachment::name), member("path", &Attachment::path),
                      member("contentType", &Attachment::contentType)};
  }
};

struct Event {
  std::string type;
  std::string id;
  std::int64_t timestamp;
  Status status;
  std::optional<std::vector<Attachment>> attachments;
  std::map<std::string, std::string> attributes;
  static constexpr auto jsonMembers() {
    // A std::map cannot be part of a constant tuple, so `attributes` is given a function that
    // makes an empty one, where `status` gets a plain constant.
    return std::tuple{member("type", &Event::type),
                      member("id", &Event::id),
                      member("timestamp", &Event::timestamp),
                      member("status", &Event::status, Status::successful),
                      member("attachments", &Event::attachments),
                      member("attributes", &Event::attributes,
                             [] { return std::map<std::string, std::string>{}; })};
  }
};

void BM_RecordAdapter(benchmark::State& state) {
  const EventFile& file = eventFile();
  // Obtained once, outside the loop, so that the time is that of reading the lines into records.
  const auto adapter = CoreJson.adapterFor<Event>();
  for (auto _ : state) {
    for (std::string_view line : file.lines) {
      benchmark::DoNotOptimize(adapter.fromJson(line));
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.text.size()));
}
BENCHMARK(BM_RecordAdapter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
