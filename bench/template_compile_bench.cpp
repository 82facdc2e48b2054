// Compiling an option-value template of 4,000 to 64,000 tags (plain tags, a block every
// hundredth, a line break every tenth). The time per tag must stay the same however many tags
// there are: the fitted complexity is printed as "BigO", tags per second as "items_per_second".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "cli/templates/template_engine.hpp"

namespace {

using ostrevane::cli::templates::TemplateEngine;

std::string templateOf(std::int64_t tags) {
  std::string text;
  for (std::int64_t i = 0; i < tags; ++i) {
    if (i % 100 == 0) {
      text += "{{#if env.CI}}ci-{{/if}}";
      ++i;
    }
    text += "{{env.HOME}}/é-";
    if (i % 10 == 9) {
      text += '\n';
    }
  }
  return text;
}

void compileTemplate(benchmark::State& state) {
  const std::string text = templateOf(state.range(0));
  const TemplateEngine engine;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.compileInline(text));
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(compileTemplate)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Arg(16'000)
    ->Arg(32'000)
    ->Arg(64'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
