#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "adapter/temporary_path.hpp"
#include "cli/commands/ostrevane_command.hpp"
#include "cli/config/ostrevane_config.hpp"
#include "cli/env/environment.hpp"
#include "cli/github/github_client.hpp"
#include "cli/io/clock.hpp"
#include "port/uri.hpp"

namespace ostrevane::adapter {
class HttpClient;
}
namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::commands {

// The service's public API endpoint, the default of --base-url.
inline constexpr const char* kDefaultBaseUrl = "https://api.ostrevane.com";

// The root command "ostrevane". Its run creates the attachments directory and the run
// context (OstrevaneContext) and stores it as the context object; its runAfter deletes the
// attachments directory. The command owns the directory until then, so that it is also removed
// when the call ends any other way (a usage error or failure after the root ran, `trace` ending
// the call, a termination signal). The collaborators and the terminal outlive the command.
class OstrevaneRootCommand final : public OstrevaneCommand {
 public:
  OstrevaneRootCommand(env::Environment env, io::Clock& clock, adapter::HttpClient& handler,
                       port::OstrevaneRandoms& randoms, io::Terminal& terminal,
                       github::GitHubClientOptions githubOptions = {});

  std::string help() const override;
  void run() override;
  void runAfter() override;

  io::Terminal& terminal() override { return *m_terminal; }
  // Argument files: "@name" reads the file (relative to the working directory) as UTF-8,
  // splits it into words; a file that cannot be read is "<name> not found".
  parser::ParseSettings parseSettings() const override;

 private:
  env::Environment m_env;
  io::Clock* m_clock;
  adapter::HttpClient* m_handler;
  port::OstrevaneRandoms* m_randoms;
  io::Terminal* m_terminal;
  github::GitHubClientOptions m_githubOptions;

  parser::Option<port::Uri> m_baseUrl;
  parser::Option<std::shared_ptr<const config::OstrevaneConfig>> m_config;
  parser::Option<bool> m_verbose;
  std::optional<adapter::TemporaryPath> m_attachments;
};

// The root command with its subcommands registered in the order of the help listing:
// collect, submit, trace, version.
std::unique_ptr<OstrevaneRootCommand> Ostrevane(env::Environment env, io::Clock& clock,
                                                adapter::HttpClient& handler,
                                                port::OstrevaneRandoms& randoms,
                                                io::Terminal& terminal,
                                                github::GitHubClientOptions githubOptions = {});

// The words of the argument file `name`; throws parser::ArgumentFileError.
std::vector<std::string> readArgumentFile(const std::string& name);

// Removes `directory` with everything in it, deepest entries first; an entry that cannot be
// removed stays and the others still go. Never fails.
void deleteTreeQuietly(const std::filesystem::path& directory);

}  // namespace ostrevane::cli::commands
