#pragma once

// Test helper: a real run context for in-process tests of the cli layer: the no-CI
// environment context (or one the test gives), a fixed clock, the production random source,
// its own HTTP client (never used unless the test gives a base URL it serves).

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/http_client.hpp"
#include "adapter/production_randoms.hpp"
#include "cli/env/environment_context.hpp"
#include "cli/io/clock.hpp"
#include "cli/run/collection_context.hpp"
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

// An environment context that gives the attributes a test sets and nothing else.
class FixedAttributesContext final : public env::EnvironmentContext {
 public:
  explicit FixedAttributesContext(data::AttributeMap attributes)
      : m_attributes(std::move(attributes)) {}

  data::AttributeMap attributes() override { return m_attributes; }
  std::optional<port::BuildId> buildId() override { return std::nullopt; }
  env::CollectionType collectionType() override { return env::CollectionType::none; }
  std::string describe() override { return "Test"; }
  std::vector<data::DataEvent> events() override { return {}; }
  std::optional<data::attributes::GitAttributes> gitAttributes() override { return std::nullopt; }
  std::optional<std::string> jobName() override { return std::nullopt; }
  bool matchesEnvironment() override { return true; }
  std::optional<port::ModuleId> moduleId() override { return std::nullopt; }
  std::optional<port::OrgId> orgId() override { return std::nullopt; }
  std::optional<port::ProjectId> projectId() override { return std::nullopt; }
  std::optional<port::CommitRef> ref() override { return std::nullopt; }
  std::optional<port::CommitSHA> sha() override { return std::nullopt; }
  std::optional<data::attributes::SourceAttributes> sourceAttributes() override {
    return std::nullopt;
  }
  port::Submitter submitter() override {
    return port::Submitter::of(port::SubmitterType::user, "tester");
  }

 private:
  data::AttributeMap m_attributes;
};

// What a run context is built over; the defaults are those of a call that never reaches the
// service.
struct RunContextOptions {
  env::Environment::Entries variables{};
  config::OstrevaneConfig config{};
  bool verbose = false;
  std::filesystem::path attachmentsDir = "/nonexistent/attachments";
  std::string baseUrl = "https://api.example.test";
  adapter::HttpClientOptions http{};  // of the run's HTTP client
};

struct RunContextFixture {
  explicit RunContextFixture(env::Environment::Entries variables = {},
                             config::OstrevaneConfig config = {}, bool verbose = false,
                             std::filesystem::path attachmentsDir = "/nonexistent/attachments")
      : RunContextFixture(RunContextOptions{.variables = std::move(variables),
                                            .config = std::move(config),
                                            .verbose = verbose,
                                            .attachmentsDir = std::move(attachmentsDir)}) {}

  explicit RunContextFixture(RunContextOptions options)
      : env(std::move(options.variables)),
        handler(std::move(options.http)),
        context(std::make_shared<run::OstrevaneContext>(
            core::ApiUris(port::Uri::of(options.baseUrl)), env, handler, clock, randoms,
            options.verbose, terminal, std::move(options.attachmentsDir),
            std::make_shared<const config::OstrevaneConfig>(std::move(options.config)))) {}

  // A run context over the same fields whose environment context is `environmentContext`.
  std::shared_ptr<run::CollectionContext> withEnvironmentContext(
      std::shared_ptr<env::EnvironmentContext> environmentContext) {
    return std::make_shared<run::CollectionContext>(
        context->uris(), env, handler, clock, randoms, context->getVerbose(), terminal,
        context->getAttachmentsDir(), std::move(environmentContext), context->config());
  }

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
