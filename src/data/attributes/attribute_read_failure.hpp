#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "data/attributes/attribute_map.hpp"
#include "text/error_kinds.hpp"

namespace ostrevane::data::attributes {

// What a failure message says about the typed key that was read.
struct AttributeKeyInfo {
  std::string name;
  bool required = false;
  std::string location;
  std::string description;
};

// Raised by a typed attribute read: a required key without a value (missing), or a value
// that the key's conversion or the raw read rejected (invalid, with that error as cause).
// Every read fails on one key, so a failure carries exactly one kind-and-key entry.
class AttributeReadFailure : public NamedError {
 public:
  // The type's qualified name, by the naming rule of the data layer's types.
  static constexpr std::string_view kKindName = kinds::kAttributeReadFailure;

  enum class Kind { missing, invalid };

  // "attribute '<name>' is required".
  static AttributeReadFailure missing(AttributeKeyInfo key, const AttributeMap& target);
  // "attribute '<name>' must be <description>", caused by `cause`.
  static AttributeReadFailure invalid(AttributeKeyInfo key, std::exception_ptr cause,
                                      const AttributeMap& target);

  std::string_view kindName() const noexcept override { return kKindName; }
  Kind kind() const noexcept { return m_kind; }
  const AttributeKeyInfo& key() const noexcept { return *m_key; }
  // The error that the raw read or the conversion raised; null for a missing value.
  const std::exception_ptr& cause() const noexcept { return m_cause; }
  // The attribute map that was read.
  const AttributeMap& target() const noexcept { return *m_target; }

 private:
  AttributeReadFailure(Kind kind, AttributeKeyInfo key, std::exception_ptr cause,
                       const AttributeMap& target, const std::string& message);

  Kind m_kind;
  // Shared so that copying the failure (exceptions are copied) stays cheap and noexcept.
  std::shared_ptr<const AttributeKeyInfo> m_key;
  std::exception_ptr m_cause;
  std::shared_ptr<const AttributeMap> m_target;
};

}  // namespace ostrevane::data::attributes
