#pragma once

#include <functional>

#include "data/data_event.hpp"

namespace ostrevane::cli::collectors {

// Receives the events of a collector: one call per event, in the order the collector makes them.
using EventSink = std::function<void(const data::DataEvent&)>;

}  // namespace ostrevane::cli::collectors
