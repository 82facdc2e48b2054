#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// A dashboard of the service. Non-blank text. Ordered.
class DashboardId final : public OstrevaneValue<DashboardId> {
 public:
  using OstrevaneValue::OstrevaneValue;
  static const ValueFactory<DashboardId>& factory();
};

}  // namespace ostrevane::port
