#pragma once

#include <string_view>

#include "cli/commands/infrastructure.hpp"

namespace ostrevane::cli::commands {

class OstrevaneContext;

// The banner line "Ostrevane CLI v.<version> - <environment description>" and, for a
// verbose run, the configuration as indented JSON (token masked). On standard output.
void printInfo(OstrevaneContext& context);

// For a verbose run one line: the clock's instant in UTC as yyyy-MM-ddTHH:mm:ss.SSSSSSZ,
// ":  " and `message`. Nothing otherwise.
void logVerbose(Infrastructure& infrastructure, std::string_view message);

}  // namespace ostrevane::cli::commands
