#pragma once

#include <filesystem>

#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment.hpp"
#include "cli/env/environment_context.hpp"
#include "cli/io/clock.hpp"
#include "cli/io/terminal.hpp"
#include "cli/parser/call_context.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::run {

// Gives the run's environment context; the optional identity options read their defaults
// through it. A context object of the call.
class WithEnvironmentContext : public parser::ContextObject {
 public:
  virtual env::EnvironmentContext& getEnvironmentContext() = 0;
};

// The run context that commands, collectors, templates and the upload receive.
class Infrastructure : public WithEnvironmentContext {
 public:
  virtual const std::filesystem::path& getAttachmentsDir() const = 0;
  virtual io::Clock& getClock() = 0;
  virtual const config::OstrevaneConfig& getConfig() const = 0;
  virtual port::OstrevaneRandoms& getRandoms() = 0;
  virtual io::Terminal& getTerminal() = 0;
  virtual bool getVerbose() const = 0;
  // The run's environment snapshot. Templates read the process variables through it, so
  // nothing reads the process environment behind the run's back.
  virtual const env::Environment& getEnvironment() const = 0;
};

}  // namespace ostrevane::cli::run
