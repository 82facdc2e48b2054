/*
 * Builds the two kinds of typed-read failure. Each factory composes its message from the key's
 * location and name, then hands key, cause and map to the private constructor.
 */
#include "data/attributes/attribute_read_failure.hpp"

#include <utility>

namespace ostrevane::data::attributes {

// The map is copied whole, so the failure can still be inspected after the caller's map has
// changed or gone.
AttributeReadFailure::AttributeReadFailure(Kind kind, AttributeKeyInfo key,
                                           std::exception_ptr cause, const AttributeMap& target,
                                           const std::string& message)
    : NamedError(message),
      m_kind(kind),
      m_key(std::make_shared<const AttributeKeyInfo>(std::move(key))),
      m_cause(std::move(cause)),
      m_target(std::make_shared<const AttributeMap>(target)) {}

AttributeReadFailure AttributeReadFailure::missing(AttributeKeyInfo key,
                                                   const AttributeMap& target) {
  // Must be composed before the key is moved from. Reading an absent alert.text gives "attribute
  // 'alert.text' is required".
  std::string message = key.location + " '" + key.name + "' is required";
  return AttributeReadFailure(Kind::missing, std::move(key), nullptr, target, message);
}

AttributeReadFailure AttributeReadFailure::invalid(AttributeKeyInfo key, std::exception_ptr cause,
                                                   const AttributeMap& target) {
  std::string message = key.location + " '" + key.name + "' must be " + key.description;
  return AttributeReadFailure(Kind::invalid, std::move(key), std::move(cause), target, message);
}

}  // namespace ostrevane::data::attributes
