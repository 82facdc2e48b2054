#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/ostrevane_failure.hpp"
#include "data/data_event.hpp"

namespace ostrevane::cli::upload {

// Lines of the bundle's events member made from a run of events: each event merged with the
// default attributes, validated, and written as one compact JSON line ended by CR LF, whatever
// the platform's line end. The first event that is not valid ends the run: its failure is
// kept, and neither it nor any later event gives a line.
struct EventLines {
  std::string lines;
  // "Collected event <id> of type <type>" for each line, when asked for.
  std::vector<std::string> collected;
  std::optional<core::OstrevaneFailure> invalid;
  // Events that gave a line; with `invalid` set, the index of the invalid one in the run.
  std::size_t count = 0;

  // Adds `event`'s line; false (and nothing added) once an event was invalid.
  bool add(data::DataEvent event, const data::AttributeMap& defaults, bool verbose);
};

}  // namespace ostrevane::cli::upload
