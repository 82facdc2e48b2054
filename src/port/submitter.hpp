#pragma once

#include <string>
#include <string_view>

#include "port/ostrevane_value.hpp"
#include "port/submitter_type.hpp"
#include "port/value_factory.hpp"

namespace ostrevane::port {

// `SubmitterFormat`: the text must be type ":" id with a SubmitterType name before the first
// ":" and a non-blank id after it. Throws InvalidArgument with the failing test's message.
struct SubmitterFormat {
  void operator()(const std::string& text) const;
};

// Who submits a run: the whole "type:id" text, split on construction at the first ":" into
// `type` and `id` (the id unchanged; it may hold ":" and surrounding blanks). Ordered.
class Submitter final : public OstrevaneValue<Submitter> {
 public:
  // Splits `text`, which must hold a ":" and a SubmitterType name before it.
  Submitter(ValueKey key, std::string text);

  static const ValueFactory<Submitter>& factory();

  // The submitter name(type) + ":" + id, without the SubmitterFormat check (so the id may
  // be empty or blank).
  static Submitter of(SubmitterType type, std::string_view id);
  using OstrevaneValue::of;

  SubmitterType type() const noexcept { return m_type; }
  const std::string& id() const noexcept { return m_id; }

 private:
  SubmitterType m_type;
  std::string m_id;
};

}  // namespace ostrevane::port
