#pragma once

#include <functional>

#include "data/data_event.hpp"

namespace ostrevane::cli::collectors {

// Receives the events of a collector: one call per event, in the order the collector makes them.
using EventSink = std::function<void(const data::DataEvent&)>;

// A sink that takes a report's events as they are made and can drop them again: a report that
// turns out unreadable halfway gives no events.
class ReportEventSink {
 public:
  virtual ~ReportEventSink() = default;
  virtual void accept(const data::DataEvent& event) = 0;
  // The same for an event that the caller gives up, which the sink may keep without a copy.
  virtual void accept(data::DataEvent&& event) {
    accept(static_cast<const data::DataEvent&>(event));
  }
  // The events accepted so far stay.
  virtual void commit() = 0;
  // Drops the events accepted since the last commit.
  virtual void rollback() = 0;
};

}  // namespace ostrevane::cli::collectors
