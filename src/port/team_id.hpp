#pragma once

#include <string>

#include "port/ostrevane_value.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// A team of the service. Non-blank text, normalised on construction: every code point that
// is no ASCII letter or digit becomes a blank, the text is trimmed, blanks become "-", and
// letters are lower-cased ("  My Team! " gives "my-team"; "!!!" gives empty text). Ordered.
class TeamId final : public OstrevaneValue<TeamId> {
 public:
  using OstrevaneValue::OstrevaneValue;
  static const ValueFactory<TeamId>& factory();
};

}  // namespace ostrevane::port
