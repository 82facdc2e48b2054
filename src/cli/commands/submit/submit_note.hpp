#pragma once

#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/parser/option.hpp"

namespace ostrevane::cli::commands::submit {

// `submit note`: one note with the given title and content (either may be empty).
class SubmitNote final : public OstrevaneCommand {
 public:
  SubmitNote();
  std::string help() const override { return "Collects single note"; }
  void run() override;

 private:
  parser::Option<std::string> m_content;
  parser::Option<std::string> m_title;
};

}  // namespace ostrevane::cli::commands::submit
