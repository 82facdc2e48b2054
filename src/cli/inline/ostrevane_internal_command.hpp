#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "cli/io/clock.hpp"
#include "cli/parser/call_context.hpp"
#include "cli/parser/command.hpp"
#include "data/data_event.hpp"
#include "data/data_event_id.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::in_line {

// The name of the in-line tree's root, which is also the prefix of an in-line command line.
inline constexpr std::string_view kInternalRootName = "##ostrevane";

// Base of the commands of the in-line tree (the root "##ostrevane" and its metric, alert and
// link). They never pass through the program's own runner: parseAndRun runs them.
class OstrevaneInternalCommand : public parser::Command {
 public:
  using parser::Command::Command;

  // The command's work on its settled options: the events it made.
  virtual std::vector<data::DataEvent> run() = 0;
};

// The context object of one in-line parse, stored by the root's run: what every in-line
// event is made with.
class OstrevaneInternalContext final : public parser::ContextObject {
 public:
  OstrevaneInternalContext(io::Clock& clock, port::OstrevaneRandoms& randoms,
                           data::DataEventId relatedTo)
      : m_clock(&clock), m_randoms(&randoms), m_relatedTo(std::move(relatedTo)) {}

  io::Clock& clock() const { return *m_clock; }
  port::OstrevaneRandoms& randoms() const { return *m_randoms; }
  const data::DataEventId& relatedTo() const { return m_relatedTo; }

 private:
  io::Clock* m_clock;
  port::OstrevaneRandoms* m_randoms;
  data::DataEventId m_relatedTo;
};

// A failure without a message text (the in-line report shows "null" for it).
class FailureWithoutMessage : public std::runtime_error {
 public:
  FailureWithoutMessage() : std::runtime_error("") {}
};

// The in-line context of the parse `command` is part of; FailureWithoutMessage when the
// context object is missing or of another kind.
OstrevaneInternalContext& internalContextOf(const parser::Command& command);

// A new in-line tree: the root "##ostrevane" (no options but help, one subcommand per line)
// with metric, alert and link in that order. Every event its commands make relates to
// `relatedTo`. The clock and random source outlive the tree.
std::unique_ptr<OstrevaneInternalCommand> OstrevaneInternalCommands(
    data::DataEventId relatedTo, io::Clock& clock, port::OstrevaneRandoms& randoms);

}  // namespace ostrevane::cli::in_line
