/*
 * Builds the root of the command tree and holds what one call shares among its commands. The
 * root's run() comes first in the chain: it registers the secrets, creates the attachments
 * directory and stores a context in the call, where the subcommands look it up. Once the invoked
 * commands have run, runAfter() deletes that directory through the context. Words from argument
 * files enter earlier, during parsing, through the reader that parseSettings() hands over.
 */
#include "cli/commands/ostrevane_root_command.hpp"

#include "adapter/temporary_path.hpp"
#include "adapter/tree_removal.hpp"
#include "cli/commands/collect.hpp"
#include "cli/commands/submit/submit.hpp"
#include "cli/commands/trace.hpp"
#include "cli/commands/version.hpp"
#include "cli/files/text_file.hpp"
#include "cli/options/options.hpp"
#include "cli/parser/option_builder.hpp"
#include "cli/parser/word_splitter.hpp"
#include "cli/run/ostrevane_context.hpp"
#include "cli/run/run_secrets.hpp"
#include "core/api_uris.hpp"

namespace ostrevane::cli::commands {

namespace {

parser::OptionDefinition<port::Uri> baseUrlOption() {
  return parser::valueOption<port::Uri>(
             // Uri::of keeps user information out of its failure messages.
             "--base-url", [](const std::string& text) { return port::Uri::of(text); },
             // Shown without its user information, should it ever be shown.
             [](const port::Uri& uri) { return core::maskUserInfo(uri); })
      .hidden()
      .optionalValue([](parser::CallContext&) { return port::Uri::of(kDefaultBaseUrl); });
}

}  // namespace

// The environment is moved in and owned here, while clock, handler, randoms and terminal are kept
// as plain pointers, so the caller must keep those four alive as long as the command.
OstrevaneRootCommand::OstrevaneRootCommand(env::Environment env, io::Clock& clock,
                                           adapter::HttpClient& handler,
                                           port::OstrevaneRandoms& randoms, io::Terminal& terminal,
                                           github::GitHubClientOptions githubOptions)
    : OstrevaneCommand("ostrevane"),
      m_env(std::move(env)),
      m_clock(&clock),
      m_handler(&handler),
      m_randoms(&randoms),
      m_terminal(&terminal),
      m_githubOptions(githubOptions),
      m_baseUrl(*this, baseUrlOption()),
      m_config(*this, options::Options::config()),
      m_verbose(*this, parser::flag("--verbose", "Set verbose mode.")) {}

std::string OstrevaneRootCommand::help() const {
  return "The command-line client of the Ostrevane service";
}

parser::ParseSettings OstrevaneRootCommand::parseSettings() const {
  parser::ParseSettings settings;
  settings.argumentFile = readArgumentFile;
  return settings;
}

void OstrevaneRootCommand::run() {
  // Before anything of the run can reach a server, so that whatever a reply quotes back is
  // masked, up to the entry point's printing of an unhandled error.
  run::registerRunSecrets(*m_terminal, *m_handler, m_env, *m_config.value());
  m_attachments = adapter::TemporaryPath::createDirectory("ostrevane-attachments");
  // The directory has to exist by now, because its path is read from m_attachments while the
  // context is built.
  auto context = std::make_shared<run::OstrevaneContext>(
      core::ApiUris(m_baseUrl.value()), m_env, *m_handler, *m_clock, *m_randoms, m_verbose.value(),
      *m_terminal, m_attachments->path(), m_config.value(), m_githubOptions);
  callContext().setObject(std::move(context));
}

void OstrevaneRootCommand::runAfter() {
  // Looked up by base type, so a context that a subcommand put in place of the first one is
  // matched too. An ExitRequest skips this hook.
  if (auto infrastructure = callContext().objectAs<run::Infrastructure>()) {
    deleteTreeQuietly(infrastructure->getAttachmentsDir());
  }
  m_attachments.reset();
}

std::vector<std::string> readArgumentFile(const std::string& name) {
  std::string text;
  try {
    // Whatever std::exception the read raises, the message is the same: "args.txt" gives "args.txt
    // not found". A split error below keeps its own reason after the name.
    text = files::readTextFile(name);
  } catch (const std::exception&) {
    throw parser::ArgumentFileError(name + " not found");
  }
  try {
    return parser::splitWords(text);
  } catch (const parser::WordSplitError& error) {
    throw parser::ArgumentFileError(name + ": " + error.what());
  }
}

void deleteTreeQuietly(const std::filesystem::path& directory) {
  std::error_code error;
  // symlink_status does not follow links, so a link to a directory is removed as a link and its
  // target keeps its contents. A path that does not exist passes through here without an error.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(directory, error))) {
    std::filesystem::remove(directory, error);
    return;
  }
  // Many files go faster side by side; what stays is taken below, one by one.
  adapter::unlinkFilesInside(directory);
  // Listed in full before anything is removed, since changing a directory during iteration leaves
  // it unspecified what the iterator still sees. A listing error ends the loop, and the children
  // found so far are still deleted.
  std::vector<std::filesystem::path> children;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    children.push_back(it->path());
  }
  for (const auto& child : children) {
    deleteTreeQuietly(child);
  }
  // Removes only an empty directory, hence children first. If one could not be deleted, this fails
  // into `error` and the directory stays.
  std::filesystem::remove(directory, error);
}

std::unique_ptr<OstrevaneRootCommand> Ostrevane(env::Environment env, io::Clock& clock,
                                                adapter::HttpClient& handler,
                                                port::OstrevaneRandoms& randoms,
                                                io::Terminal& terminal,
                                                github::GitHubClientOptions githubOptions) {
  auto root = std::make_unique<OstrevaneRootCommand>(std::move(env), clock, handler, randoms,
                                                     terminal, githubOptions);
  // The order of the help listing. Each command is added with one line here.
  root->addSubcommand(std::make_unique<Collect>());
  root->addSubcommand(std::make_unique<submit::Submit>());
  root->addSubcommand(std::make_unique<Trace>());
  root->addSubcommand(std::make_unique<Version>());
  return root;
}

}  // namespace ostrevane::cli::commands
