#pragma once

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// A dashboard's name: text of 1 to 100 UTF-16 code units (LengthRange). Ordered.
class DashboardName final : public OstrevaneValue<DashboardName> {
 public:
  using OstrevaneValue::OstrevaneValue;
  static const ValueFactory<DashboardName>& factory();
};

}  // namespace ostrevane::port
