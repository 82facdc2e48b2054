#pragma once

#include <string>
#include <string_view>

#include "cli/run/infrastructure.hpp"

namespace ostrevane::cli::run {

class OstrevaneContext;

// The version text: the "Version" attribute of the built-in manifest, "null" when it
// cannot be read.
std::string versionText();

// The banner line "Ostrevane CLI v.<version> - <environment description>" and, for a
// verbose run, the configuration as indented JSON (token masked). On standard output.
void printInfo(OstrevaneContext& context);

// For a verbose run one line: the clock's instant in UTC as yyyy-MM-ddTHH:mm:ss.SSSSSSZ,
// ":  " and `message`. Nothing otherwise.
void logVerbose(Infrastructure& infrastructure, std::string_view message);
// The same over the three parts it needs.
void logVerbose(bool verbose, io::Clock& clock, io::Terminal& terminal, std::string_view message);

}  // namespace ostrevane::cli::run
