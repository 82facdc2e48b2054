// Writing an upload bundle (100,000 events and 200 files of 1 MB) against the floor that
// deflate itself sets on one core: zlib's compress2 at the default level over the same bytes,
// in memory.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bundle_input.hpp"
#include "data/bundle/zip_bundle.hpp"
#include "util/json_codec.hpp"

namespace {

namespace fs = std::filesystem;

struct Bundle {
  fs::path root;
  fs::path staging;
  std::optional<ostrevane::data::BundleMetadata> metadata;
  std::vector<std::string> contents;  // every member's bytes in memory, for the floor
  std::size_t totalBytes = 0;
};

const Bundle& bundle() {
  static const Bundle instance = [] {
    Bundle b;
    std::string pattern = (fs::temp_directory_path() / "ostrevane-bench-XXXXXX").string();
    b.root = ::mkdtemp(pattern.data());
    b.staging = b.root / "staging";
    fs::create_directory(b.staging);
    b.metadata = ostrevane::bench::stageBundle(b.staging, [&](std::string content) {
      b.totalBytes += content.size();
      b.contents.push_back(std::move(content));
    });
    std::string meta = ostrevane::util::CoreJson.asFormatString(*b.metadata);
    b.totalBytes += meta.size();
    b.contents.push_back(std::move(meta));
    return b;
  }();
  return instance;
}

// The floor: compress2 at the default level over every member's bytes, already in memory.
std::size_t compress2All(const Bundle& b, std::vector<unsigned char>& out) {
  std::size_t compressed = 0;
  const auto deflateOne = [&](const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    out.resize(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    compressed += size;
  };
  for (const std::string& content : b.contents) {
    deflateOne(content);
  }
  benchmark::DoNotOptimize(out.data());
  return compressed;
}

// Each iteration writes the bundle (the reported time) and then runs the floor over the same
// bytes, so that both see the same machine load; "vs_compress2" is the ratio of the two.
void writeBundle(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Bundle& b = bundle();
  const fs::path archive = b.root / "bundle.zip";
  std::vector<unsigned char> out;
  double writerSeconds = 0;
  double floorSeconds = 0;
  std::size_t floorBytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ostrevane::data::zipBundle(*b.metadata, b.staging, archive);
    const auto written = Clock::now();
    floorBytes = compress2All(b, out);
    const auto floorDone = Clock::now();
    const double seconds = std::chrono::duration<double>(written - start).count();
    state.SetIterationTime(seconds);
    writerSeconds += seconds;
    floorSeconds += std::chrono::duration<double>(floorDone - written).count();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(b.totalBytes));
  state.counters["input_MB"] = static_cast<double>(b.totalBytes) / 1e6;
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
  state.counters["compress2_MB"] = static_cast<double>(floorBytes) / 1e6;
  state.counters["compress2_ms"] = floorSeconds / iterations * 1e3;
  state.counters["vs_compress2"] = writerSeconds / floorSeconds;
}

BENCHMARK(writeBundle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(bundle().root, ignored);
  return 0;
}
