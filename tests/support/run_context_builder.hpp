#pragma once

// A real run context for in-process tests of the cli layer: the no-CI environment context,
// a fixed clock, the production random source, an HTTP client that is never used.

#include <memory>
#include <sstream>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/io/clock.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::testing {

class FixedClock final : public io::Clock {
 public:
  explicit FixedClock(std::int64_t micros = 1'700'000'000'123'456) : m_micros(micros) {}
  std::int64_t nowMicros() override { return m_micros; }
  void advanceMillis(std::int64_t millis) { m_micros += millis * 1000; }

 private:
  std::int64_t m_micros;
};

struct RunContextFixture {
  explicit RunContextFixture(env::Environment::Entries variables = {},
                             config::OstrevaneConfig config = {}, bool verbose = false)
      : env(std::move(variables)),
        context(std::make_shared<run::OstrevaneContext>(
            core::ApiUris(port::Uri::of("https://api.example.test")), env, handler, clock, randoms,
            verbose, terminal, "/nonexistent/attachments",
            std::make_shared<const config::OstrevaneConfig>(std::move(config)))) {}

  std::ostringstream out;
  std::ostringstream err;
  io::Terminal terminal{out, err};
  env::Environment env;
  FixedClock clock;
  adapter::ProductionRandoms randoms;
  adapter::HttpClient handler;
  std::shared_ptr<run::OstrevaneContext> context;
};

}  // namespace ostrevane::cli::testing
