// File discovery on a large tree: 200,000 files in a node_modules folder beside a small project.
// The pruned walk must cost about as much as the project alone, whatever node_modules holds.
// Without arguments it runs the benchmarks below; bench/collect_files_bench.sh uses the commands
// "stage DIR" (build the tree in DIR) and "walk DIR" (collect its TEST-*.xml files once and
// print how many) to time collectFiles against `find | sort` over the same tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "adapter/temporary_path.hpp"
#include "cli/files/file_discovery.hpp"
#include "cli/files/glob_pattern.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kPackages = 2000;
constexpr int kFilesPerPackage = 100;

void touch(const fs::path& path) { std::ofstream(path).put('x'); }

void stage(const fs::path& dir) {
  for (int p = 0; p < kPackages; ++p) {
    fs::path package = dir / "node_modules" / ("pkg" + std::to_string(p)) / "lib";
    fs::create_directories(package);
    for (int f = 0; f < kFilesPerPackage; ++f) {
      touch(package / ("TEST-" + std::to_string(f) + ".xml"));
    }
  }
  for (int m = 0; m < 20; ++m) {
    fs::path module = dir / ("module" + std::to_string(m));
    fs::create_directories(module / "build" / "test-results");
    fs::create_directories(module / "src");
    for (int f = 0; f < 10; ++f) {
      touch(module / "build" / "test-results" / ("TEST-" + std::to_string(f) + ".xml"));
      touch(module / "src" / ("file" + std::to_string(f) + ".cpp"));
    }
  }
}

// Built on first use, removed when the program ends.
const fs::path& tree() {
  static const ostrevane::adapter::TemporaryPath root = [] {
    auto dir = ostrevane::adapter::TemporaryPath::createDirectory("ostrevane-bench-tree");
    stage(dir.path());
    return dir;
  }();
  return root.path();
}

void BM_CollectFilesPruned(benchmark::State& state) {
  const auto& root = tree();
  ostrevane::cli::files::WalkCounters counters;
  for (auto _ : state) {
    counters = {};
    auto files = ostrevane::cli::files::collectFiles(root, {"**/TEST-*.xml"}, {"**/node_modules"},
                                                     &counters);
    benchmark::DoNotOptimize(files);
  }
  state.counters["directories"] = static_cast<double>(counters.directoriesListed);
  state.counters["entries"] = static_cast<double>(counters.entriesSeen);
}
BENCHMARK(BM_CollectFilesPruned)->Unit(benchmark::kMillisecond);

void BM_CollectFilesWholeTree(benchmark::State& state) {
  const auto& root = tree();
  ostrevane::cli::files::WalkCounters counters;
  std::size_t found = 0;
  for (auto _ : state) {
    counters = {};
    auto files = ostrevane::cli::files::collectFiles(root, {"**/TEST-*.xml"}, {}, &counters);
    found = files.size();
    benchmark::DoNotOptimize(files);
  }
  state.counters["directories"] = static_cast<double>(counters.directoriesListed);
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_CollectFilesWholeTree)->Unit(benchmark::kMillisecond);

void BM_GlobMatch(benchmark::State& state) {
  ostrevane::cli::files::GlobPattern pattern("**/TEST-*.xml");
  const std::string path = "./module7/build/test-results/TEST-com.example.service.ServiceTest.xml";
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern.matches(path));
  }
}
BENCHMARK(BM_GlobMatch);

// The walk alone: no include pattern, so nothing is matched or kept.
void BM_CollectFilesWithoutPatterns(benchmark::State& state) {
  const auto& root = tree();
  for (auto _ : state) {
    auto files = ostrevane::cli::files::collectFiles(root, {}, {});
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_CollectFilesWithoutPatterns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "stage") {
    stage(argv[2]);
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "walk") {
    auto files = ostrevane::cli::files::collectFiles(argv[2], {"**/TEST-*.xml"}, {});
    std::printf("%zu\n", files.size());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
