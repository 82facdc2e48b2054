#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/collectors/event_sink.hpp"
#include "cli/io/clock.hpp"

namespace ostrevane::port {
class OstrevaneRandoms;
}

namespace ostrevane::cli::collectors {

// Reads the event files under `root` found by the globs (collectFiles), in path order: every
// line of a file is one event, and a file gives all its events or, on its first bad line,
// none. Tags each event with the collector id "ostrevane" and the file's path relative to
// `root` (replacing such attributes in place) and gives them to the sink, file by file; ends
// with one "collect" timing event from a clock read after the search to one read after the
// last file. A bad line throws std::runtime_error naming the file and the line; no later
// file is read and no timing event follows.
void collectAndParseOstrevaneEvents(io::Clock& clock, port::OstrevaneRandoms& randoms,
                                    const std::filesystem::path& root,
                                    const std::vector<std::string>& include,
                                    const std::vector<std::string>& exclude, const EventSink& sink);

}  // namespace ostrevane::cli::collectors
