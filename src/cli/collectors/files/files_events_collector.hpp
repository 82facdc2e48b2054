#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/collectors/event_sink.hpp"
#include "cli/run/infrastructure.hpp"

namespace ostrevane::cli::collectors {

// Gives one "file" event per file under `root` found by the globs (collectFiles), in path
// order: its name, its path relative to `root` and the content type of its name, tagged with
// the collector id "files". The files are not opened here; the upload copies them. Ends with
// one "collect-files" timing event; an empty include list gives nothing at all. Progress goes
// to the verbose log.
void collectFileEvents(run::Infrastructure& infrastructure, const std::filesystem::path& root,
                       const std::vector<std::string>& include,
                       const std::vector<std::string>& exclude, const EventSink& sink);

}  // namespace ostrevane::cli::collectors
