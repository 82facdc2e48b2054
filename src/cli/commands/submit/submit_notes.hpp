#pragma once

#include <string>
#include <vector>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::commands::submit {

// `submit notes`: one note titled "Note" per file under the working directory that --include
// matches and --exclude does not, in path order, holding the file's whole text (UTF-8, bad
// bytes as U+FFFD, a byte-order mark kept, line ends as stored). A file that cannot be read
// is an error that ends the call.
class SubmitNotes final : public OstrevaneCommand {
 public:
  SubmitNotes();
  std::string help() const override { return "Collects notes"; }
  void run() override;

 private:
  parser::Option<std::vector<std::string>> m_include;
  parser::Option<std::vector<std::string>> m_exclude;
};

}  // namespace ostrevane::cli::commands::submit
