#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/parser/command.hpp"
#include "data/data_event.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::commands {

// "ostrevane submit metric --name=coverage --value=81.0": the command path, then every
// option the command declares (in declaration order, help excepted) as its longest name,
// "=" and the text of its current value ("null" when absent).
std::string commandDetails(const parser::Command& command, const std::vector<std::string>& path);

// The command event of one run of `command`: an "ostrevane" event of category command,
// a new random id, timestamp `end`, started at `start`, completed at `end` (milliseconds
// since the epoch), with the details above.
data::DataEvent ostrevaneCommandEvent(const parser::Command& command,
                                      const std::vector<std::string>& path,
                                      port::OstrevaneRandoms& randoms, std::int64_t start,
                                      std::int64_t end);

}  // namespace ostrevane::cli::commands
