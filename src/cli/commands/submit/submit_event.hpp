#pragma once

#include <string>
#include <utility>

#include "cli/commands/ostrevane_command.hpp"
#include "cli/inline/alert_options.hpp"
#include "cli/inline/link_options.hpp"
#include "cli/inline/metric_options.hpp"
#include "cli/run/collection_context.hpp"

namespace ostrevane::cli::commands::submit {

// The subcommands of `submit` whose twins run in in-line lines: the same options and event,
// appended to the collection context without "event.relatedTo".
template <class Options>
class SubmitEvent final : public OstrevaneCommand {
 public:
  SubmitEvent(std::string name, std::string help)
      : OstrevaneCommand(std::move(name)), m_help(std::move(help)) {}

  std::string help() const override { return m_help; }

  void run() override {
    run::CollectionContext& context = run::collectionContextOf(*this);
    context.addEvents({m_options.event(context.getRandoms(), context.getClock(), std::nullopt)});
  }

 private:
  std::string m_help;
  Options m_options{*this};
};

using SubmitAlert = SubmitEvent<in_line::AlertOptions>;
using SubmitLink = SubmitEvent<in_line::LinkOptions>;
using SubmitMetric = SubmitEvent<in_line::MetricOptions>;

}  // namespace ostrevane::cli::commands::submit
