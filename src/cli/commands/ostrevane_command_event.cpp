/*
 * Turns one finished command run into a data event, with the command line rebuilt as text from the
 * invocation path and the options' current values.
 */
#include "cli/commands/ostrevane_command_event.hpp"

#include "data/builders/ostrevane_event.hpp"
#include "data/data_event_id.hpp"
#include "port/ostrevane_randoms.hpp"

namespace ostrevane::cli::commands {

std::string commandDetails(const parser::Command& command, const std::vector<std::string>& path) {
  std::string details;
  for (const auto& name : path) {
    // The separator is empty only while nothing has been written, so {"ostrevane", "submit"} gives
    // "ostrevane submit".
    details += (details.empty() ? "" : " ") + name;
  }
  // Only this command's own options are listed; those of its parents do not appear, although their
  // names are in the path.
  for (const parser::OptionBase* option : command.options()) {
    details += " " + option->spec().longestName() + "=" + option->valueText();
  }
  return details;
}

data::DataEvent ostrevaneCommandEvent(const parser::Command& command,
                                      const std::vector<std::string>& path,
                                      port::OstrevaneRandoms& randoms, std::int64_t start,
                                      std::int64_t end) {
  data::DataEventId id = port::random(data::DataEventId::factory(), randoms);
  // `end` is passed twice, as the event's timestamp and as its completion time.
  return data::builders::OstrevaneEvent(std::move(id), end,
                                        data::attributes::OstrevaneEventCategory::command, start,
                                        end, commandDetails(command, path));
}

}  // namespace ostrevane::cli::commands
