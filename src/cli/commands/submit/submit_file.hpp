#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::commands::submit {

// `submit file`: one file event (category event) naming the file as given; nothing is read
// here, the upload copies the file into the bundle (and fails the call when it cannot).
class SubmitFile final : public OstrevaneCommand {
 public:
  SubmitFile();
  std::string help() const override { return "Collects a file"; }
  void run() override;

 private:
  parser::Option<std::string> m_name;
  parser::Option<std::string> m_path;
  parser::Option<std::string> m_contentType;
};

}  // namespace ostrevane::cli::commands::submit
