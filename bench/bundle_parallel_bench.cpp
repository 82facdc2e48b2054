// The writer's half of bench/bundle_parallel_bench.sh, which times it against pigz.
//
//   bundle_parallel_bench stage DIR   stages the bench bundle in DIR/staging, its metadata in
//                                     DIR/metadata.json, the same bytes as one file in
//                                     DIR/all.bin, and the size that one zlib stream per member
//                                     gives in DIR/single_stream_bytes
//   bundle_parallel_bench write DIR ARCHIVE
//                                     writes the bundle from DIR as the collection run does

#include <fmt/format.h>
#include <zlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bundle_input.hpp"
#include "data/bundle/zip_bundle.hpp"
#include "util/json_codec.hpp"

namespace {

namespace fs = std::filesystem;

// Raw deflate of `bytes` as one stream with the writer's parameters; returns its size.
std::size_t singleStreamSize(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  const std::size_t size = stream.total_out;
  deflateEnd(&stream);
  return size;
}

std::string metaJson(const ostrevane::data::BundleMetadata& metadata) {
  return ostrevane::util::CoreJson.asCompactJsonString(
      ostrevane::util::CoreJson.asJsonObject(metadata));
}

int stage(const fs::path& dir) {
  fs::create_directories(dir / "staging");
  std::ofstream all(dir / "all.bin", std::ios::binary);
  std::vector<std::string> members;
  const auto metadata = ostrevane::bench::stageBundle(dir / "staging", [&](std::string content) {
    all.write(content.data(), static_cast<std::streamsize>(content.size()));
    members.push_back(std::move(content));
  });
  members.push_back(metaJson(metadata));
  all.write(members.back().data(), static_cast<std::streamsize>(members.back().size()));
  std::ofstream(dir / "metadata.json") << ostrevane::util::CoreJson.asFormatString(metadata);

  // One core would take seconds over these bytes; the reference size does not depend on how
  // the members are shared out.
  std::vector<std::size_t> sizes(members.size());
  std::vector<std::thread> threads;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < count; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = t; i < members.size(); i += count) {
        sizes[i] = singleStreamSize(members[i]);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::size_t total = 0;
  for (const std::size_t size : sizes) {
    total += size;
  }
  std::ofstream(dir / "single_stream_bytes") << total << '\n';
  return 0;
}

int write(const fs::path& dir, const fs::path& archive) {
  std::ifstream in(dir / "metadata.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto metadata = ostrevane::util::CoreJson.asA<ostrevane::data::BundleMetadata>(text);
  ostrevane::data::zipBundle(metadata, dir / "staging", archive);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "stage") {
      return stage(args[1]);
    }
    if (args.size() == 3 && args[0] == "write") {
      return write(args[1], args[2]);
    }
  } catch (const std::exception& error) {
    fmt::print(stderr, "bundle_parallel_bench: {}\n", error.what());
    return 1;
  }
  fmt::print(stderr, "usage: bundle_parallel_bench stage DIR | write DIR ARCHIVE\n");
  return 2;
}
