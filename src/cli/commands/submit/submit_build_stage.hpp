#pragma once

#include <optional>
#include <string>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/parser/option.hpp"
#include "data/attributes/attribute_enums.hpp"
#include "data/data_event_status.hpp"
#include "port/uri.hpp"

namespace ostrevane::cli::commands::submit {

// `submit build-stage`: one build stage with the given status (running included) and category
// (default phase), started and completed at two clock reads after its timestamp; --parent
// becomes its "event.relatedTo".
class SubmitBuildStage final : public OstrevaneCommand {
 public:
  SubmitBuildStage();
  std::string help() const override { return "Collects build stage"; }
  void run() override;

 private:
  parser::Option<std::string> m_name;
  parser::Option<data::DataEventStatus> m_status;
  parser::Option<data::attributes::BuildStageCategory> m_type;
  parser::Option<std::optional<port::Uri>> m_url;
  parser::Option<std::optional<std::string>> m_parent;
  parser::Option<std::optional<std::string>> m_message;
};

}  // namespace ostrevane::cli::commands::submit
