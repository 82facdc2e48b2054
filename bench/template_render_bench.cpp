// Evaluating hostile --module templates through the option's default (Options::moduleId) over
// an environment of 60 variables: #each nested 5 and 6 deep writing a character, 10,000 copies
// of {{random 4096}}, #each nested 6 deep writing nothing, a few more whose steps would cost
// much if a step were dear (two of them over 16 variables with names of 128 KiB), and 1 MB and
// 20 MB of empty comments, whose compiling alone would cost much. Each must end with its message
// within 1 s and 100 MB: the time is the benchmark's own, "peak_heap_MB" the most heap held at
// once during one evaluation (every allocation of the process counted), "max_rss_MB" the
// process's peak resident size so far (run one case per process with --benchmark_filter for a
// figure of that case alone). A plain template that succeeds is measured beside them, and the
// template of the most nodes that is still short enough to compile.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/io/clock.hpp"
#include "cli/options/options.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "cli/templates/eval.hpp"
#include "port/uri.hpp"

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  const std::size_t now = heapInUse += malloc_usable_size(block);
  std::size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void release(void* block) noexcept {
  if (block != nullptr) {
    heapInUse -= malloc_usable_size(block);
    std::free(block);
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

using namespace ostrevane;

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// `body` inside `depth` nested #each blocks over the environment.
std::string nestedEach(int depth, const std::string& body) {
  std::string text = "{{#each env}}";
  std::string parents;
  for (int i = 1; i < depth; ++i) {
    parents += "../";
    text += "{{#each " + parents + "env}}";
  }
  return text + body + repeated("{{/each}}", depth);
}

cli::env::Environment::Entries sixtyVariables() {
  cli::env::Environment::Entries variables;
  for (int i = 0; i < 60; ++i) {
    variables.emplace_back("VARIABLE_" + std::to_string(i), "value " + std::to_string(i));
  }
  return variables;
}

cli::config::OstrevaneConfig configOf(const std::string& moduleTemplate) {
  cli::config::OstrevaneConfig config;
  config.moduleId = moduleTemplate;
  return config;
}

// Sixteen variables with names of 128 KiB (the most that Linux passes in one), and one whose
// value is 128 KiB of zeros (a length of 0 for {{random}}).
cli::env::Environment::Entries longVariables() {
  cli::env::Environment::Entries variables;
  for (int i = 0; i < 16; ++i) {
    variables.emplace_back(std::string(128 * 1024 - 8, 'N') + std::to_string(10 + i), "v");
  }
  variables.emplace_back("ZEROS", std::string(128 * 1024, '0'));
  return variables;
}

// A run context over `variables` whose configuration gives `moduleTemplate`.
struct Run {
  Run(const std::string& moduleTemplate, cli::env::Environment::Entries variables)
      : environment(std::move(variables)),
        context(std::make_shared<cli::run::OstrevaneContext>(
            core::ApiUris(port::Uri::of("https://api.example.test")), environment, handler, clock,
            randoms, false, terminal, "/nonexistent/attachments",
            std::make_shared<const cli::config::OstrevaneConfig>(configOf(moduleTemplate)))) {}

  std::ostringstream out;
  cli::io::Terminal terminal{out, out};
  cli::env::Environment environment;
  cli::io::SystemClock clock;
  adapter::ProductionRandoms randoms;
  adapter::HttpClient handler;
  std::shared_ptr<cli::run::OstrevaneContext> context;
};

void evaluate(benchmark::State& state, const std::string& moduleTemplate, bool fails,
              cli::env::Environment::Entries variables = sixtyVariables()) {
  Run run(moduleTemplate, std::move(variables));
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = heapInUse.load();
    heapPeak = before;
    try {
      benchmark::DoNotOptimize(cli::options::Options::moduleId(*run.context));
      if (fails) {
        state.SkipWithError("the template did not fail");
        return;
      }
    } catch (const cli::templates::TemplateEvaluationError& error) {
      if (!fails) {
        state.SkipWithError(error.what());
        return;
      }
      state.SetLabel(error.what());
    }
    peak = std::max(peak, heapPeak.load() - before);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

BENCHMARK_CAPTURE(evaluate, each5_writing_x, nestedEach(5, "x"), true);
BENCHMARK_CAPTURE(evaluate, each6_writing_x, nestedEach(6, "x"), true);
BENCHMARK_CAPTURE(evaluate, random4096_x10000, repeated("{{random 4096}}", 10'000), true);
BENCHMARK_CAPTURE(evaluate, each6_empty, nestedEach(6, ""), true);
BENCHMARK_CAPTURE(evaluate, each6_random0_of_env, nestedEach(6, "{{random 0 ../env ../env}}"),
                  true);
BENCHMARK_CAPTURE(evaluate, each6_long_literal,
                  nestedEach(6, "{{#if \"" + std::string(4096, 'l') + "\"}}{{/if}}"), true);
BENCHMARK_CAPTURE(evaluate, each6_long_number_literal,
                  nestedEach(6, "{{#if " + std::string(63 * 1024, '0') + "1}}{{/if}}"), true);
BENCHMARK_CAPTURE(evaluate, each5_long_names, nestedEach(5, ""), true, longVariables());
BENCHMARK_CAPTURE(evaluate, each5_random_of_zeros, nestedEach(5, "{{random @root.env.ZEROS}}"),
                  true, longVariables());
BENCHMARK_CAPTURE(evaluate, each4_env_lookup,
                  nestedEach(4, "{{#if ../../../env.VARIABLE_59}}{{/if}}"), true);
BENCHMARK_CAPTURE(evaluate, comments_1MB, repeated("{{!}}", 200'000), true);
BENCHMARK_CAPTURE(evaluate, comments_20MB, repeated("{{!}}", 4'000'000), true);
BENCHMARK_CAPTURE(evaluate, comment_and_text_64KiB_succeeds, repeated("{{!}}x", 10'922), false);
BENCHMARK_CAPTURE(evaluate, plain_succeeds, "{{env.VARIABLE_7}}-{{random}}", false);

}  // namespace

BENCHMARK_MAIN();
